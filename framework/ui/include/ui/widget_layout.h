// Where a window's shown widgets lie, as JSON: what a test of a running
// program reads to see that buttons, columns and tabs fit the window and do
// not cover each other (the drive file's "layout" step writes it).
//
//   {"window": {"name", "x", "y", "width", "height"},   // x, y: where it lies on the screen
//    "widgets": [{"class", "name", "text", "x", "y", "width", "height",
//                 "shown": [x, y, width, height],  // the part its parents do not clip
//                 "textWidth",                      // of "text" in the widget's font
//                 "parts": [{"text", "x", "y", "width", "height", "textWidth"}],
//                 "rows": [["text", ...], ...],          // a table's
//                 ...}]}                                   // what `more` adds
//
// Coordinates are the window's. "parts" are a tab bar's tabs, a shown
// header's sections, and the cells of the first row of a table without a
// shown header; hidden sections are left out. `more` gives a widget's own
// keys the layout cannot know (a chart's bars), added to its entry; an empty
// object adds none. Window thread.
#pragma once

#include <QJsonObject>

#include <functional>
#include <string>

class QWidget;

using WidgetLayoutMore = std::function<QJsonObject(const QWidget& widget)>;

std::string Ui_WidgetLayoutJson(const QWidget& window, const WidgetLayoutMore& more = {});
