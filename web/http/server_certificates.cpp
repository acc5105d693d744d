/*
 * Builds the TLS server context from the certificate, key and optional root certificate files
 * named in the options. Relative names are resolved against the start folder. It throws when the
 * chain or key cannot be loaded or the two do not match.
 */
#include "web/http/server_certificates.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <filesystem>
#include <stdexcept>

namespace web {

namespace ssl = boost::asio::ssl;

ssl::context loadServerCertificates(const SslOptions& options, const std::string& startPath) {
  // An absolute name is kept as given; a relative one such as "certs/server.pem" becomes
  // startPath/certs/server.pem.
  auto resolve = [&](const std::string& name) {
    std::filesystem::path p(name);
    return (p.is_absolute() ? p : std::filesystem::path(startPath) / p).string();
  };
  const std::string cert = resolve(options.certFile);
  const std::string key = resolve(options.keyFile);
  const std::string root = resolve(options.rootCertFile);
  ssl::context tls(ssl::context::tls_server);
  SSL_CTX* ctx = tls.native_handle();
  // TLS 1.2 is the oldest protocol still considered safe.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    throw std::runtime_error("the certificate files could not be loaded");
  }
  std::error_code ec;
  // A missing root file is skipped without error, and ec keeps is_regular_file from throwing on an
  // unreadable path.
  if (std::filesystem::is_regular_file(root, ec)) {
    // The root certificate completes the chain sent to browsers; client
    // certificates are not asked for.
    if (BIO* in = BIO_new_file(root.c_str(), "r")) {
      X509* ca = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
      BIO_free(in);
      // On success the context takes ownership of ca; it is freed here only when adding it failed.
      if (ca && SSL_CTX_add_extra_chain_cert(ctx, ca) != 1) X509_free(ca);
    }
  }
  return tls;
}

}  // namespace web
