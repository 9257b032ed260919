#pragma once

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineView;

// Prints what `view` shows to `printer`, kept until the engine is done, and
// then tells done() whether it was printed. Nothing is told if the view goes
// first.
void print_shown_page(QWebEngineView *view, std::shared_ptr<QPrinter> printer, std::function<void(bool)> done);
