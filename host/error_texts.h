#pragma once

// Gives the web layer the Thai texts of the errors that reach a user from the
// layers below, which word their errors for the log.
void registerErrorTexts();
