#pragma once

#include <exception>
#include <functional>
#include <string>

namespace web {

// The words the application gives an error that reaches the user, such as
// its own text for an error type of the data layer; an empty answer keeps
// the error's what().
using ErrorTextSource = std::function<std::string(const std::exception&)>;

// Set once at start-up, before sessions run.
void setErrorTextSource(ErrorTextSource source);

// The text an error box shows for an error.
std::string errorTextFor(const std::exception& error);

}  // namespace web
