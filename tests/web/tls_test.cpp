// Secure HTTP with the installation's certificate files: TLS 1.2 and later
// only.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>

#include "http_client.h"
#include "test_forms.h"
#include "web/internal/secure_random.h"
#include "web/testing/test_client.h"

namespace {

// Writes a self-signed certificate and its key for "localhost".
void writeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
  // Makes a P-256 key, then a version 3 certificate (version field 2) with serial 1, valid from
  // now for 3600 seconds, whose issuer is its own subject name, signed with SHA-256.
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, pkey);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509_sign(x, pkey, EVP_sha256());
  FILE* f = std::fopen(cert.string().c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(key.string().c_str(), "w");
  // The key is written as unencrypted PEM, with no cipher and no pass phrase.
  PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(pkey);
}

// Whether a handshake limited to one protocol version succeeds.
bool handshakeWith(int port, int version) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  // Security level 0 keeps the client's own policy from turning down older versions, so a failed
  // handshake reflects the server's refusal.
  SSL_CTX_set_security_level(ctx, 0);
  SSL_CTX_set_min_proto_version(ctx, version);
  // Equal minimum and maximum leave the client just one version to offer.
  SSL_CTX_set_max_proto_version(ctx, version);
  BIO* bio = BIO_new_ssl_connect(ctx);
  BIO_set_conn_hostname(bio, ("127.0.0.1:" + std::to_string(port)).c_str());
  // No verification is set on this context, so success means only that the handshake completed.
  const bool ok = BIO_do_handshake(bio) == 1;
  BIO_free_all(bio);
  SSL_CTX_free(ctx);
  return ok;
}

TEST(Tls, ServesWithTheCertificateFilesAndRefusesTls11) {
  // A random suffix keeps parallel or repeated runs out of each other's folders.
  const auto folder = std::filesystem::temp_directory_path() / ("quendar-tls-" + web::randomHex(4));
  std::filesystem::create_directories(folder);
  writeCertificate(folder / "cert.pem", folder / "key.pem");
  {
    // The app is given the folder holding cert.pem and key.pem; the last test shows that start
    // throws when they are absent.
    web::testing::TestApp app(testforms::registry(), folder);
    auto& s = app.server().settings;
    s.port = 0;
    s.bindAddress = "127.0.0.1";
    s.ssl.enabled = true;
    // Port 0 lets the system pick a free port, and start returns the one bound.
    const int port = app.app().start();

    testhttp::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(false);
    auto res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Over TLS the session cookie carries the Secure attribute.
    EXPECT_NE(res->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    EXPECT_TRUE(handshakeWith(port, TLS1_2_VERSION));
    EXPECT_TRUE(handshakeWith(port, TLS1_3_VERSION));
    EXPECT_FALSE(handshakeWith(port, TLS1_1_VERSION));
  }
  // The block ends first, so the app is destroyed before its folder is removed.
  std::filesystem::remove_all(folder);
}

TEST(Tls, SilentSocketsDoNotDelayOtherClients) {
  const auto folder = std::filesystem::temp_directory_path() / ("quendar-tls-" + web::randomHex(4));
  std::filesystem::create_directories(folder);
  writeCertificate(folder / "cert.pem", folder / "key.pem");
  {
    web::testing::TestApp app(testforms::registry(), folder);
    auto& s = app.server().settings;
    s.port = 0;
    s.bindAddress = "127.0.0.1";
    s.ssl.enabled = true;
    const int port = app.app().start();
    // Connected, and never a byte of a handshake.
    boost::asio::io_context io;
    std::vector<boost::asio::ip::tcp::socket> silent;
    // Forty open connections that send nothing; the request below has to complete within its
    // 2-second limit despite them.
    for (int i = 0; i < 40; ++i) {
      silent.emplace_back(io);
      silent.back().connect(
          {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    }
    testhttp::SSLClient client("127.0.0.1", port);
    client.set_timeout(std::chrono::seconds(2));
    const auto t0 = std::chrono::steady_clock::now();
    auto res = client.Get("/app/app.js");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  }
  std::filesystem::remove_all(folder);
}

TEST(Tls, MissingCertificateFilesStopTheStart) {
  const auto folder = std::filesystem::temp_directory_path() / ("quendar-tls-" + web::randomHex(4));
  std::filesystem::create_directories(folder);
  {
    web::testing::TestApp app(testforms::registry(), folder);
    app.server().settings.port = 0;
    app.server().settings.ssl.enabled = true;
    // Only TLS is enabled, with no certificate files written, and start is expected to throw.
    EXPECT_THROW(app.app().start(), std::runtime_error);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
