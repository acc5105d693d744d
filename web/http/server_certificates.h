#pragma once

#include <boost/asio/ssl/context.hpp>
#include <string>

#include "web/server_module.h"

namespace web {

// The TLS context of a secure server from the certificate files named in the
// options (relative names are looked up in the start folder); throws when the
// certificate or its key cannot be loaded.
boost::asio::ssl::context loadServerCertificates(const SslOptions& options,
                                                 const std::string& startPath);

}  // namespace web
