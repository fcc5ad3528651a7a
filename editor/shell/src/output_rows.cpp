#include "editor/shell/output_rows.h"

#include "documents/formula_store.h"

void OutputRows::Insert(const OutputRow& row) { m_rows.insert(m_rows.begin(), row); }

void OutputRows::Show(const BuildReport& report) { m_rows = report.rows; }

std::vector<std::string> OutputRows::Texts(int index) const {
  const OutputRow& row = At(index);
  return {row.description, std::to_string(row.line), row.name, KindText(row.kind)};
}

OutputRows::Jump OutputRows::DoubleClick(int index, OutputTarget& target) const {
  if (index < 0 || index >= Count()) return Jump::None;
  const OutputRow& row = At(index);
  if (!target.IsOpen(row.name)) {
    target.Open(row.name);
    return Jump::Opened;
  }
  const bool onALine = row.line >= 1 && row.line <= target.LineCount(row.name);
  if (onALine) target.GoToLine(row.name, row.line);
  target.Activate(row.name);
  return onALine ? Jump::WentToLine : Jump::Activated;
}

std::string OutputRows::KindText(int kind) {
  return kind == 3 || kind == 4 ? kPolicyKindNames[kind - 3] : "";
}
