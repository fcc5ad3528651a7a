// The window's shown widgets as JSON (see widget_layout.h).
#include "ui/widget_layout.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QWidget>

namespace {

// Tries the three kinds that hold a single text; any other widget gives an empty one, and its
// texts may still come through PartsOf or RowsOf.
QString TextOf(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
  return {};
}

void PutRect(QJsonObject& o, const QRect& r) {
  o["x"] = r.x();
  o["y"] = r.y();
  o["width"] = r.width();
  o["height"] = r.height();
}

// textWidth is the room the text needs and width the room it has: 80 against 60 means that the
// text does not fit.
QJsonObject Part(const QString& text, const QRect& inWindow, const QFontMetrics& metrics) {
  QJsonObject part{{"text", text}, {"textWidth", metrics.horizontalAdvance(text)}};
  PutRect(part, inWindow);
  return part;
}

// The tabs, the header's sections or the first row's cells, in window coordinates.
QJsonArray PartsOf(const QWidget& widget, const QWidget& window) {
  QJsonArray parts;
  // mapTo() needs `window` to be an ancestor of `from`. Header and table rectangles are relative
  // to the viewport, so those callers pass the viewport and not the widget.
  const auto toWindow = [&](const QWidget& from, const QRect& r) {
    return QRect(from.mapTo(&window, r.topLeft()), r.size());
  };
  if (const auto* bar = qobject_cast<const QTabBar*>(&widget)) {
    for (int i = 0; i < bar->count(); ++i)
      if (bar->isTabVisible(i)) parts.append(Part(bar->tabText(i), toWindow(*bar, bar->tabRect(i)), bar->fontMetrics()));
    return parts;
  }
  if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
    const QAbstractItemModel* model = header->model();
    if (!model) return parts;
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
      // i is the logical index; the viewport position already allows for moved sections and
      // scrolling, so it can be negative. A horizontal section at 100 with size 80 becomes x 100,
      // y 0, width 80.
      const int at = header->sectionViewportPosition(i), size = header->sectionSize(i);
      const QRect r = header->orientation() == Qt::Horizontal ? QRect(at, 0, size, header->height())
                                                               : QRect(0, at, header->width(), size);
      parts.append(Part(text, toWindow(*header->viewport(), r), header->fontMetrics()));
    }
    return parts;
  }
  if (const auto* table = qobject_cast<const QTableView*>(&widget)) {
    const QAbstractItemModel* model = table->model();
    // With a visible horizontal header the columns are described by the header's own entry, so the
    // first row is used only when there is none to see.
    if (!model || model->rowCount() == 0 || table->horizontalHeader()->isVisible()) return parts;
    for (int column = 0; column < model->columnCount(); ++column) {
      if (table->isColumnHidden(column)) continue;
      const QModelIndex index = model->index(0, column);
      // A font set for the cell replaces the table's, or the measured width would not match the
      // text as drawn.
      const QVariant font = model->data(index, Qt::FontRole);
      const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table->font());
      parts.append(Part(model->data(index, Qt::DisplayRole).toString(),
                        toWindow(*table->viewport(), table->visualRect(index)), metrics));
    }
  }
  return parts;
}

// A table's rows as shown: each row's texts of its shown columns (the first
// kRowsAtMost rows).
QJsonArray RowsOf(const QTableView& table) {
  constexpr int kRowsAtMost = 200;
  QJsonArray rows;
  const QAbstractItemModel* model = table.model();
  if (!model) return rows;
  // The limit counts model rows, hidden ones included: with 300 rows of which the first 50 are
  // hidden, 150 are listed.
  for (int row = 0; row < model->rowCount() && row < kRowsAtMost; ++row) {
    if (table.isRowHidden(row)) continue;
    QJsonArray cells;
    for (int column = 0; column < model->columnCount(); ++column)
      if (!table.isColumnHidden(column)) cells.append(model->data(model->index(row, column), Qt::DisplayRole).toString());
    rows.append(cells);
  }
  return rows;
}

// Walks the tree depth first into one flat array, each parent before its children. `clip` is the
// part of the parent that can be seen, in window coordinates.
void Describe(const QWidget& widget, const QWidget& window, const QRect& clip, const WidgetLayoutMore& more,
              QJsonArray& out) {
  for (const QObject* child : widget.children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    // Child dialogs are windows of their own and are left out. Skipping a hidden widget skips
    // everything below it as well.
    if (!w || w->isWindow() || !w->isVisible()) continue;
    const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
    // The rest left after cutting by all the ancestors: in a parent shown at 0, 0 with 100 x 50, a
    // child at 80, 10 with 40 x 20 is shown as 80, 10, 20, 20. Without any overlap the size is 0 x
    // 0.
    const QRect shown = r.intersected(clip);
    const QString text = TextOf(*w);
    QJsonObject o{{"class", w->metaObject()->className()},
                  {"name", w->objectName()},
                  {"text", text},
                  {"textWidth", w->fontMetrics().horizontalAdvance(text)},
                  {"shown", QJsonArray{shown.x(), shown.y(), shown.width(), shown.height()}}};
    PutRect(o, r);
    const QJsonArray parts = PartsOf(*w, window);
    if (!parts.isEmpty()) o["parts"] = parts;
    if (const auto* table = qobject_cast<const QTableView*>(w)) o["rows"] = RowsOf(*table);
    if (more) {
      const QJsonObject own = more(*w);
      // Comes after the common fields, so a key of the same name from the caller's describer
      // replaces them.
      for (auto it = own.begin(); it != own.end(); ++it) o[it.key()] = it.value();
    }
    out.append(o);
    // Passes `shown` and not `r`, so that a grandchild is also cut by what already hides its
    // parent.
    Describe(*w, window, shown, more, out);
  }
}

}  // namespace

// The window itself stands only under "window", with its position on the screen; the entries under
// "widgets" are relative to the window's top left corner.
std::string Ui_WidgetLayoutJson(const QWidget& window, const WidgetLayoutMore& more) {
  QJsonArray widgets;
  // The first clip is the window's whole inner area.
  Describe(window, window, window.rect(), more, widgets);
  const QPoint at = window.mapToGlobal(QPoint(0, 0));
  const QJsonObject top{{"window", QJsonObject{{"name", window.objectName()},
                                               {"x", at.x()},
                                               {"y", at.y()},
                                               {"width", window.width()},
                                               {"height", window.height()}}},
                        {"widgets", widgets}};
  return QJsonDocument(top).toJson(QJsonDocument::Indented).toStdString();
}
