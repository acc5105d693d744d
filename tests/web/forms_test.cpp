// Forms driven through the in-process test client: the same event interface
// and the same screen mirror as the browser.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_forms.h"
#include "web/testing/test_client.h"

using web::testing::TestApp;
using web::testing::TestClient;

namespace {

// Every test gets its own app built from the test forms' registry. signedIn types a user name on
// the login form and clicks OK.
class FormsTest : public ::testing::Test {
 protected:
  TestApp app{testforms::registry()};

  // A client signed in as "Somchai" on the main form.
  std::unique_ptr<TestClient> signedIn() {
    auto client = std::make_unique<TestClient>(app);
    client->find("NameEdit").type("Somchai");
    client->find("OkButton").click();
    return client;
  }
};

TEST_F(FormsTest, SessionStartsOnLoginFormWithModuleTitle) {
  TestClient client(app);
  EXPECT_EQ(client.formName(), "TestLogin");
  EXPECT_EQ(client.formCaption(), "Test Login");
  EXPECT_EQ(client.title(), "Test Title");
}

// Clicking OK closes the login form, so its controls are gone. The main form's create event fills
// the greeting with the typed name.
TEST_F(FormsTest, LoginClosedWithOkOpensMainFormAndRunsItsCreateEvent) {
  auto client = signedIn();
  EXPECT_EQ(client->formName(), "TestMain");
  EXPECT_FALSE(client->has("NameEdit")) << "the login form must be gone";
  EXPECT_EQ(client->find("Greeting").caption(), "User : Somchai");
  EXPECT_FALSE(client->ended());
}

// Closing the login form with any other result ends the session with the standard end message and
// never creates the main form.
TEST_F(FormsTest, LoginClosedWithOtherResultEndsSessionWithoutWorkspace) {
  TestClient client(app);
  client.find("CancelButton").click();
  EXPECT_TRUE(client.ended());
  EXPECT_EQ(client.endMessage(), web::kSessionEndedMessage);
  EXPECT_FALSE(client.has("Greeting"));
}

// OK with no name fails the form's check. One information box with a single OK-captioned button is
// shown, and the login form stays.
TEST_F(FormsTest, FailedCheckKeepsLoginFormOpenWithInformationBox) {
  TestClient client(app);
  client.find("OkButton").click();
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].type, "information");
  EXPECT_EQ(client.boxes()[0].text, "กรุณาระบุผู้ใช้งานและรหัสผ่าน");
  EXPECT_EQ(client.boxes()[0].buttons, std::vector<std::string>{"ตกลง"});
  EXPECT_EQ(client.formName(), "TestLogin");
}

// Boxes do not block the handler: both are queued in order, and the handler goes on to set Status.
TEST_F(FormsTest, BoxesAreQueuedInOrderAndTheHandlerRunsOn) {
  auto client = signedIn();
  client->find("TwoBoxes").click();
  EXPECT_EQ(client->boxTexts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(client->boxes()[0].type, "warning");
  EXPECT_EQ(client->boxes()[1].type, "plain");
  EXPECT_EQ(client->find("Status").caption(), "after boxes");
}

// The error stops the handler after its first step. The message is shown as an error box and also
// written to the server log file. The same session then runs the next click normally.
TEST_F(FormsTest, ErrorEndsHandlerShowsItsMessageAndSessionGoesOn) {
  auto client = signedIn();
  client->find("Fails").click();
  ASSERT_EQ(client->boxes().size(), 1u);
  EXPECT_EQ(client->boxes()[0].type, "error");
  EXPECT_EQ(client->boxes()[0].text, "Invalid object name 'nowhere'");
  // What the handler did before the error stays; the session still answers.
  EXPECT_EQ(client->find("Status").caption(), "step 1");
  client->dismissAll();
  client->find("TwoBoxes").click();
  EXPECT_EQ(client->find("Status").caption(), "after boxes");

  std::ifstream log(app.server().log().file());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Invalid object name 'nowhere'"), std::string::npos);
}

TEST_F(FormsTest, AbortIsSilent) {
  auto client = signedIn();
  client->find("Aborts").click();
  EXPECT_TRUE(client->boxes().empty());
  EXPECT_EQ(client->find("Status").caption(), "aborted");
}

// Each answer gets a fresh signed-in client. Status stays empty until the answer, and then the
// chosen result decides between "deleted" and "kept".
TEST_F(FormsTest, ConfirmationWaitsForTheAnswer) {
  struct Case {
    int answer;
    const char* status;
  };
  for (const Case& c : {Case{web::mrYes, "deleted"}, Case{web::mrNo, "kept"}}) {
    auto client = signedIn();
    client->find("AskDelete").click();
    ASSERT_EQ(client->boxes().size(), 1u);
    EXPECT_EQ(client->boxes()[0].buttons, (std::vector<std::string>{"ใช่", "ไม่ใช่"}));
    EXPECT_EQ(client->boxes()[0].results, (std::vector<int>{web::mrYes, web::mrNo}));
    EXPECT_EQ(client->find("Status").caption(), "") << "nothing happens before the answer";
    client->answer(c.answer);
    EXPECT_EQ(client->find("Status").caption(), c.status);
  }
}

// A box's buttons speak Thai unless the caller words them itself.
TEST(MessageBoxCaptions, StandardButtonsAreCaptionedInThai) {
  const std::pair<web::MsgDlgBtn, const char*> cases[] = {
      {web::mbYes, "ใช่"},       {web::mbNo, "ไม่ใช่"},  {web::mbOK, "ตกลง"},
      {web::mbCancel, "ยกเลิก"}, {web::mbAbort, "ยุติ"}, {web::mbRetry, "ลองใหม่"},
      {web::mbIgnore, "ข้าม"},
  };
  for (const auto& [button, caption] : cases) {
    EXPECT_STREQ(web::buttonCaption(button), caption) << web::buttonName(button);
  }
}

// The login form asks a question and then moves to the main form. The answer arrives after the
// asking form is closed and is dropped, while the main form's greeting is already set.
TEST_F(FormsTest, AnswerAwaitedByAClosedFormIsDropped) {
  TestClient client(app);
  client.find("AskThenLeave").click();
  EXPECT_EQ(client.formName(), "TestMain");
  ASSERT_EQ(client.boxes().size(), 1u);
  client.answer(web::mrYes);  // must not reach the freed login form
  EXPECT_EQ(client.find("Greeting").caption(), "User : leaver");
}

// A second answer to the same box id is ignored, so the first answer, No, decides the status.
TEST_F(FormsTest, AnswerIsTakenOnlyOnce) {
  auto client = signedIn();
  client->find("AskDelete").click();
  const int boxId = client->boxes()[0].id;
  client->answer(web::mrNo);
  client->send("box", "answer", {{"box", boxId}, {"result", web::mrYes}});
  EXPECT_EQ(client->find("Status").caption(), "kept");
}

// A user's activation of PageB runs the coupling rule, which brings PageD along. The initial pages
// A and C were set by code and did not trigger it.
TEST_F(FormsTest, UserActivationRunsBeforeActivateCodeActivationDoesNot) {
  auto client = signedIn();
  EXPECT_EQ(client->activePage("Left"), "PageA");
  EXPECT_EQ(client->activePage("Right"), "PageC");
  client->find("PageB").activate();
  EXPECT_EQ(client->activePage("Left"), "PageB");
  EXPECT_EQ(client->activePage("Right"), "PageD") << "the coupling rule brings D along";
}

TEST_F(FormsTest, BeforeActivateCanRefuseAPage) {
  auto client = signedIn();
  // The refusal rule looks at the status label.
  auto& main = dynamic_cast<testforms::TestMain&>(*client->session().forms().back());
  main.Status->setCaption("locked");
  client->find("PageD").activate();
  EXPECT_EQ(client->activePage("Right"), "PageC");
}

// The test client refuses to activate a hidden tab with std::logic_error. Raw requests for the tab
// or a click on its button change nothing. Only the F2 key with the given modifiers reveals the
// tab, and then its button works.
TEST_F(FormsTest, HiddenTabComesOnlyThroughTheRevealKey) {
  auto client = signedIn();
  EXPECT_THROW(client->find("Secret").activate(), std::logic_error);
  // A crafted request for the hidden tab changes nothing either.
  client->send(client->find("Right").id(), "activate", {{"tab", client->find("Secret").id()}});
  EXPECT_EQ(client->activePage("Right"), "PageC");
  // Nor does a crafted click on a control of the hidden page.
  client->send(client->find("SecretButton").id(), "click", {});
  EXPECT_EQ(client->find("Status").caption(), "");
  client->pressKey(web::keys::kF2, {true, false, false});
  EXPECT_EQ(client->activePage("Right"), "Secret");
  EXPECT_NE(client->find("Secret").prop("tabVisible"), web::Json(false));
  client->find("SecretButton").click();
  EXPECT_EQ(client->find("Status").caption(), "secret");
}

TEST_F(FormsTest, EventsOfHiddenComponentsAreRefused) {
  auto client = signedIn();
  EXPECT_THROW(client->find("Hidden").click(), std::logic_error);
  client->send(client->find("Hidden").id(), "click", {});
  EXPECT_EQ(client->find("Status").caption(), "");
}

// The typed text, including its leading blank, is sent, and the handler's status shows the filter
// text.
TEST_F(FormsTest, TypedTextReachesTheHandler) {
  auto client = signedIn();
  client->find("Filter").type(" abc");
  EXPECT_EQ(client->find("Status").caption(), "filter: abc");
}

TEST_F(FormsTest, MonthPickerShowsMonthAndYear) {
  auto client = signedIn();
  EXPECT_EQ(client->find("Month").text(), "07/2022");
  client->find("Month").pick(data::DateTime::date(2024, 1, 1));
  EXPECT_EQ(client->find("Month").text(), "01/2024");
  auto& main = dynamic_cast<testforms::TestMain&>(*client->session().forms().back());
  EXPECT_EQ(main.Month->date(), data::DateTime::date(2024, 1, 1));
}

// The month names are set before the session starts, since a session takes the server's settings
// when it begins.
TEST_F(FormsTest, MonthPickerNamesMonthsInItsSessionsSettings) {
  app.server().settings.formatSettings.longMonthNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  auto client = signedIn();
  auto& main = dynamic_cast<testforms::TestMain&>(*client->session().forms().back());
  main.Month->setDateFormat("mmmm yyyy");
  client->find("Month").pick(data::DateTime::date(2024, 1, 1));
  EXPECT_EQ(client->find("Month").text(), "January 2024");
}

// A click that sets Status produces a single "set" op carrying only the caption. Repeating it
// under a new seq changes no property, so no ops are sent.
TEST_F(FormsTest, OnlyChangedPropertiesTravel) {
  auto client = signedIn();
  web::Session& session = client->session();
  web::Json ops = session.handle({{"seq", 1000},
                                  {"events",
                                   {{{"c", client->find("Aborts").id()},
                                     {"e", "click"},
                                     {"a", web::Json::object()}}}}})["ops"];
  ASSERT_EQ(ops.size(), 1u) << ops.dump();
  EXPECT_EQ(ops[0]["op"], "set");
  EXPECT_EQ(ops[0]["id"], client->find("Status").id());
  EXPECT_EQ(ops[0]["p"], web::Json({{"caption", "aborted"}}));
  // Setting the same value again sends nothing.
  ops = session.handle({{"seq", 1001},
                        {"events",
                         {{{"c", client->find("Aborts").id()},
                           {"e", "click"},
                           {"a", web::Json::object()}}}}})["ops"];
  EXPECT_TRUE(ops.empty()) << ops.dump();
}

// A label added at run time reaches the screen under its own name. The panel's other components
// keep their state and their events.
TEST_F(FormsTest, ComponentsAddedLaterReachTheScreenInPlace) {
  auto client = signedIn();
  client->find("Aborts").click();
  client->find("AddLabel").click();
  const auto& bar = client->session().forms().back()->findByName("Bar")->children();
  const std::string added = bar.back()->name();
  EXPECT_EQ(client->find(added).caption(), "new");
  // The other components of the panel keep their state and events.
  EXPECT_EQ(client->find("Status").caption(), "aborted");
  client->find("TwoBoxes").click();
  EXPECT_EQ(client->find("Status").caption(), "after boxes");
  EXPECT_TRUE(client->has(added));
}

// Two threads click "Overlap" at once, each on its session (maybe the same);
// returns the most handlers seen running together.
int mostAtOnce(web::Session& a, const std::string& idA, web::Session& b, const std::string& idB) {
  testforms::mostInOverlap = 0;
  static long long seq = 5000;
  auto click = [](web::Session& s, const std::string& id, long long n) {
    s.handle({{"seq", n}, {"events", {{{"c", id}, {"e", "click"}, {"a", web::Json::object()}}}}});
  };
  const long long first = ++seq, second = ++seq;
  std::thread t1([&] { click(a, idA, first); });
  std::thread t2([&] { click(b, idB, second); });
  t1.join();
  t2.join();
  return testforms::mostInOverlap;
}

// Two clicks on one session never overlap (at most 1 running), while clicks on two sessions do run
// together (2).
TEST_F(FormsTest, EventsOfOneSessionRunOneAtATimeSessionsInParallel) {
  auto one = signedIn();
  auto two = signedIn();
  const std::string idOne = one->find("Overlap").id();
  const std::string idTwo = two->find("Overlap").id();
  EXPECT_EQ(mostAtOnce(one->session(), idOne, one->session(), idOne), 1);
  EXPECT_EQ(mostAtOnce(one->session(), idOne, two->session(), idTwo), 2);
}

// A second request with the same seq returns the first answer, including its two boxes, without
// running the handler again.
TEST_F(FormsTest, RepeatedRequestIsAnsweredWithoutRunningAgain) {
  auto client = signedIn();
  web::Session& session = client->session();
  const web::Json click = {
      {"seq", 2000},
      {"events",
       {{{"c", client->find("TwoBoxes").id()}, {"e", "click"}, {"a", web::Json::object()}}}}};
  web::Json first = session.handle(click);
  web::Json again = session.handle(click);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first["boxes"].size(), 2u);
}

// Each generated file gets a new URL under /cache/<session key>/ ending in .pdf. cacheFile
// resolves names only inside the session folder and refuses "../". When the client is destroyed,
// the file and the folder are removed.
TEST_F(FormsTest, CacheFilesAreUniqueInTheSessionFolderAndGoWithTheSession) {
  std::filesystem::path folder;
  std::filesystem::path file;
  {
    auto client = signedIn();
    client->find("MakeFile").click();
    const std::string firstUrl = client->find("Frame").prop("url");
    client->find("MakeFile").click();
    const std::string secondUrl = client->find("Frame").prop("url");
    EXPECT_NE(firstUrl, secondUrl);
    EXPECT_EQ(secondUrl.rfind("/cache/" + client->session().key() + "/", 0), 0u);
    EXPECT_TRUE(secondUrl.ends_with(".pdf"));
    folder = client->session().cacheFolder();
    const std::string name = secondUrl.substr(secondUrl.rfind('/') + 1);
    auto found = client->session().cacheFile(name);
    ASSERT_TRUE(found);
    file = *found;
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_FALSE(client->session().cacheFile("../" + name));
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(FormsTest, EndedSessionFreesItsModule) {
  const int before = testforms::liveModules;
  {
    auto client = signedIn();
    EXPECT_EQ(testforms::liveModules, before + 1);
  }
  EXPECT_EQ(testforms::liveModules, before);
}

// removeIdle drops sessions idle longer than the given time. The test client still holds the
// removed session, so its module lives until the client goes.
TEST_F(FormsTest, IdleSessionsAreRemovedAfterTheTimeOut) {
  auto& sessions = app.app().sessions();
  const int before = testforms::liveModules;
  {
    TestClient client(app);
    EXPECT_EQ(testforms::liveModules, before + 1);
    sessions.removeIdle(web::Session::Clock::now(), std::chrono::hours(1));
    EXPECT_EQ(sessions.size(), 1u) << "a recent session stays";
    sessions.removeIdle(web::Session::Clock::now() + std::chrono::minutes(11),
                        std::chrono::minutes(10));
    EXPECT_EQ(sessions.size(), 0u);
    EXPECT_EQ(testforms::liveModules, before + 1) << "the client still holds it";
  }
  EXPECT_EQ(testforms::liveModules, before);
}

// A session with no first request is removed once kFirstRequestTimeout has passed, long before the
// ten-minute idle limit. The client's session, which has sent requests, stays.
TEST_F(FormsTest, APageThatNeverSentItsFirstRequestEndsLongBeforeTheTimeOut) {
  auto& sessions = app.app().sessions();
  TestClient client(app);      // a real page: its first request came at once
  sessions.open("192.0.2.7");  // a fetched page whose browser never spoke
  ASSERT_EQ(sessions.size(), 2u);
  const auto later = web::Session::Clock::now() + web::SessionTable::kFirstRequestTimeout +
                     std::chrono::seconds(1);
  sessions.removeIdle(later, std::chrono::minutes(10));
  EXPECT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions.find(client.session().key())) << "the page in use stays";
}

// The page warns before the end from the time each answer gives, so that
// time must be the one the server ends the session by.
// The test client opens its sessions through the browser's door, so what it
// shows holds under the same caps.
TEST_F(FormsTest, TheTestClientIsHeldToTheSessionCaps) {
  auto& sessions = app.app().sessions();
  auto& settings = app.server().settings;

  // Anonymous pages of one address beyond its share end the oldest of them.
  TestClient first(app, "192.0.2.20");
  std::vector<std::unique_ptr<TestClient>> more;
  for (std::size_t i = 0; i < web::SessionTable::kAnonymousSessionsPerAddress; ++i) {
    more.push_back(std::make_unique<TestClient>(app, "192.0.2.20"));
  }
  EXPECT_FALSE(sessions.find(first.session().key())) << "the oldest anonymous page ended";
  EXPECT_TRUE(sessions.find(more.back()->session().key()));
  more.clear();

  // Signed-in sessions filling the table refuse a newcomer.
  settings.maxSessions = 1;
  const auto member = signedIn();
  EXPECT_THROW(TestClient refused(app, "192.0.2.21"), std::runtime_error);
  EXPECT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions.find(member->session().key()));
}

// Every answer reports the idle limit the server applies: the smaller of the timeout and
// kAnonymousTimeout before sign-in, and the timeout after it. One millisecond before that limit
// the session still exists. The keep-alive only moves lastAccess; the short sleep lets the clock
// advance so the comparison holds.
TEST_F(FormsTest, EveryAnswerTellsThePageTheIdleTimeTheServerAppliesAndAKeepAliveTouches) {
  const std::chrono::milliseconds timeout(app.server().settings.sessionTimeoutMs);
  auto& sessions = app.app().sessions();
  long long seq = 1000;
  const auto idleMs = [&](TestClient& client) {
    return client.session()
        .handle({{"seq", ++seq}, {"events", web::Json::array()}})["idleMs"]
        .get<long long>();
  };
  TestClient anonymous(app);
  auto member = signedIn();
  const struct Case {
    const char* who;
    TestClient& client;
    std::chrono::milliseconds limit;
  } cases[] = {
      {"before sign-in", anonymous,
       std::min<std::chrono::milliseconds>(timeout, web::SessionTable::kAnonymousTimeout)},
      {"signed in", *member, timeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(idleMs(c.client), c.limit.count());
    const auto last = c.client.session().lastAccess();
    sessions.removeIdle(last + c.limit - std::chrono::milliseconds(1), timeout);
    EXPECT_TRUE(sessions.find(c.client.session().key())) << "still within the time told";
  }

  // The warning's button sends an event of no component: it only touches.
  const auto before = member->session().lastAccess();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  member->send("session", "keepAlive", web::Json::object());
  EXPECT_GT(member->session().lastAccess(), before);
  EXPECT_TRUE(member->boxes().empty());
  EXPECT_EQ(member->formName(), "TestMain");
  sessions.removeIdle(before + timeout + std::chrono::milliseconds(1), timeout);
  EXPECT_TRUE(sessions.find(member->session().key())) << "the keep-alive moved the end";
}

// Outside any session scope the address is loopback. Inside a CurrentSession scope it is the
// address the session was opened with.
TEST_F(FormsTest, ClientAddressIsTheSessionsOrLoopbackOutside) {
  EXPECT_EQ(web::clientAddress(), "127.0.0.1");
  TestClient client(app, "10.1.2.3");
  web::CurrentSession scope(&client.session());
  EXPECT_EQ(web::clientAddress(), "10.1.2.3");
}

}  // namespace
