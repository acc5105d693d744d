// The server's life: a program serves until a signal or a stop request and
// then returns normally; a stop waits for the requests that run and closes
// every connection; the workers finish what runs and drop what waits.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "http_client.h"
#include "test_forms.h"
#include "web/http/worker_pool.h"
#include "web/internal/secure_random.h"
#include "web/server_log.h"
#include "web/testing/test_client.h"

namespace {

using web::Json;
using namespace std::chrono_literals;

TEST(WorkerPool, StopLetsTheRunningTaskFinishDropsQueuedOnesAndRefusesNewOnes) {
  web::WorkerPool pool(1);
  std::promise<void> started;
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> queuedRan{false};
  ASSERT_TRUE(pool.submit([&] {
    started.set_value();
    while (!release) std::this_thread::sleep_for(1ms);
    finished = true;
  }));
  ASSERT_TRUE(pool.submit([&] { queuedRan = true; }));
  started.get_future().wait();

  std::thread stopper([&] { pool.stop(); });
  // Once the pool refuses work its stop has begun; only then may the running
  // task end, so that the queued one is still waiting when the stop begins.
  while (pool.submit([&] { queuedRan = true; })) std::this_thread::sleep_for(1ms);
  release = true;
  stopper.join();

  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(pool.submit([] {}));
}

// Starts the test forms' application on a loopback port of its own.
std::unique_ptr<web::testing::TestApp> testApp(const std::filesystem::path& folder) {
  auto app = std::make_unique<web::testing::TestApp>(testforms::registry(), folder);
  app->server().settings.port = 0;
  app->server().settings.bindAddress = "127.0.0.1";
  return app;
}

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct StopCase {
  const char* name;
  std::function<void(web::Application&)> askToStop;
};

class RunStops : public ::testing::TestWithParam<StopCase> {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quendar-life-" + web::randomHex(4));
};

TEST_P(RunStops, AsSoonAsThePortShowsAndReturnsNormally) {
  auto app = testApp(folder);
  int port = 0;
  bool answered = false;
  app->app().run([&](int serving) {
    port = serving;
    testhttp::Client http("127.0.0.1", port);
    http.set_timeout(2s);
    auto res = http.Get("/app/app.js");
    answered = res && res->status == 200;
    GetParam().askToStop(app->app());
  });

  ASSERT_GT(port, 0);
  EXPECT_TRUE(answered);
  testhttp::Client late("127.0.0.1", port);
  late.set_timeout(2s);
  EXPECT_FALSE(late.Get("/app/app.js")) << "still serving after run() returned";
  const std::string log = fileText(app->server().log().file());
  const auto started = log.find("Server started on port " + std::to_string(port));
  EXPECT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("Server stopping", started), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, RunStops,
    ::testing::Values(StopCase{"Sigterm", [](web::Application&) { std::raise(SIGTERM); }},
                      StopCase{"Sigint", [](web::Application&) { std::raise(SIGINT); }},
                      StopCase{"StopRequest", [](web::Application& app) { app.stopRequest()(); }}),
    [](const ::testing::TestParamInfo<StopCase>& stopCase) {
      return std::string(stopCase.param.name);
    });

TEST(StopRequest, AskedAgainOrAfterTheApplicationIsGoneChangesNothing) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendar-life-" + web::randomHex(4));
  std::function<void()> stop;
  {
    auto app = testApp(folder);
    stop = app->app().stopRequest();
    app->app().run([&](int) {
      stop();
      stop();
    });
  }
  stop();
  std::filesystem::remove_all(folder);
}

// Finds a component's id by name in a rendered form.
std::string idOf(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return node["id"];
  for (const auto& c : node.value("ch", Json::array())) {
    std::string id = idOf(c, name);
    if (!id.empty()) return id;
  }
  return {};
}

TEST(ServerStop, WaitsForTheRunningRequestAndClosesEveryConnection) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendar-life-" + web::randomHex(4));
  auto app = testApp(folder);
  const int port = app->app().start();

  // A signed-in session, so that its main form's slow button can be clicked.
  testhttp::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  auto page = http.Get("/");
  ASSERT_TRUE(page);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page->body, m,
                                std::regex("\"key\":\"([0-9a-f]+)\".*\"token\":\"([0-9a-f]+)\"")));
  const std::string setCookie = page->get_header_value("Set-Cookie");
  const testhttp::Headers headers = {
      {"X-Session", m[1]}, {"X-Token", m[2]}, {"Cookie", setCookie.substr(0, setCookie.find(';'))}};
  auto post = [&](testhttp::Client& client, const Json& body) {
    return client.Post("/api/event", headers, body.dump(), "application/json");
  };
  auto first = post(http, {{"seq", 1}, {"init", true}, {"events", Json::array()}});
  ASSERT_TRUE(first);
  const Json login = Json::parse(first->body)["ops"][1]["node"];
  auto signedIn =
      post(http, {{"seq", 2},
                  {"events",
                   {{{"c", idOf(login, "NameEdit")}, {"e", "change"}, {"a", {{"text", "user"}}}},
                    {{"c", idOf(login, "OkButton")}, {"e", "click"}, {"a", Json::object()}}}}});
  ASSERT_TRUE(signedIn);
  std::string overlap;
  const Json mainForm = Json::parse(signedIn->body);
  for (const auto& op : mainForm["ops"]) {
    if (op["op"] == "form") overlap = idOf(op["node"], "Overlap");
  }
  ASSERT_FALSE(overlap.empty());

  // The button waits a while for company that never comes.
  std::thread clicker([&] {
    testhttp::Client slow("127.0.0.1", port);
    slow.set_timeout(5s);
    post(slow, {{"seq", 3}, {"events", {{{"c", overlap}, {"e", "click"}, {"a", Json::object()}}}}});
  });
  while (testforms::inOverlap == 0) std::this_thread::sleep_for(1ms);
  app->app().stop();

  EXPECT_EQ(testforms::inOverlap, 0) << "stop() returned while a request still ran";
  clicker.join();
  // The kept-alive connection was closed, and nothing listens any more.
  http.set_timeout(2s);
  EXPECT_FALSE(http.Get("/app/app.js"));
  app.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
