// How the browser engine starts: Chinese, whatever the process locale, and
// with one page renderer. Chromium's own texts in the pane (its error pages
// and its other built-in pages) and the Accept-Language its requests send are
// set here, when the engine starts; the program's locale and everything
// outside the pane stay as they are.
#pragma once

namespace kesvane {

// Starts the browser engine. Call it once, after everything that must be
// fixed before the engine starts (URL schemes, the graphics API) and before
// the first page is made.
void start_engine();

} // namespace kesvane
