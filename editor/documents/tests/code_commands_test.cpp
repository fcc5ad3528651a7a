#include "documents/code_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/memory_code_buffer.h"

namespace {

// A buffer whose selection runs from `anchor` to `caret`.
MemoryCodeBuffer Selected(const std::string& text, int anchor, int caret) {
  MemoryCodeBuffer b(text);
  b.SetSel(anchor, caret);
  return b;
}

TEST(CodeViewCommands, LineCommentsToggleEachLineByItself) {
  struct Case {
    const char* name;
    std::string text;
    int anchor, caret;
    std::string after;
  };
  const std::string three = "a\nb\nc\n";
  const Case cases[] = {
      {"a selection ending at column 0 leaves that line", three, 0, 4, "// a\n// b\nc\n"},
      {"two slashes and x", "//x", 0, 0, "x"},
      {"two slashes, a blank and x", "// x", 1, 1, "x"},
      {"after the indentation", "    a", 5, 5, "    // a"},
      {"blank lines untouched", "a\n   \n\nb", 0, 8, "// a\n   \n\n// b"},
      {"mixed: each line by itself", "// a\nb\n  //c", 0, 12, "a\n// b\n  c"},
  };
  for (const Case& c : cases) {
    MemoryCodeBuffer b = Selected(c.text, c.anchor, c.caret);
    CodeView_ToggleLineComment(b);
    EXPECT_EQ(b.Text(), c.after) << c.name;
    EXPECT_EQ(b.undoGroups(), 1) << c.name;
  }
  // The selection follows its text, the caret staying at its end.
  MemoryCodeBuffer b = Selected("    ab\n    cd\n", 5, 12);
  CodeView_ToggleLineComment(b);
  EXPECT_EQ(b.TextRange(b.SelectionStart(), b.SelectionEnd()), "b\n    // c");
  EXPECT_EQ(b.CurrentPos(), b.SelectionEnd());
  // A selection ending at the last line's indentation ends after its new mark.
  MemoryCodeBuffer atIndent = Selected("a\n    b", 0, 6);
  CodeView_ToggleLineComment(atIndent);
  EXPECT_EQ(atIndent.Text(), "// a\n    // b");
  EXPECT_EQ(atIndent.TextRange(atIndent.SelectionStart(), atIndent.SelectionEnd()), "a\n    // ");
  // And back: the caret at the start.
  MemoryCodeBuffer back = Selected("    // ab\n    // cd\n", 18, 8);
  CodeView_ToggleLineComment(back);
  EXPECT_EQ(back.Text(), "    ab\n    cd\n");
  EXPECT_EQ(back.TextRange(back.SelectionStart(), back.SelectionEnd()), "b\n    c");
  EXPECT_EQ(back.CurrentPos(), back.SelectionStart());
}

TEST(CodeViewCommands, BlockCommentAndItsRemoval) {
  // No selection, a line indented by 4: the marks around its text, the text selected.
  MemoryCodeBuffer line("x;\n    a = 1;\ny;");
  line.GotoPos(6);
  CodeView_BlockComment(line);
  EXPECT_EQ(line.Text(), "x;\n    /* a = 1; */\ny;");
  EXPECT_EQ(line.TextRange(line.SelectionStart(), line.SelectionEnd()), "a = 1;");
  EXPECT_EQ(line.undoGroups(), 1);
  // A selection: the marks around it, the caret where it was.
  MemoryCodeBuffer sel = Selected("abcdef", 4, 2);
  CodeView_BlockComment(sel);
  EXPECT_EQ(sel.Text(), "ab/* cd */ef");
  EXPECT_EQ(sel.TextRange(sel.SelectionStart(), sel.SelectionEnd()), "cd");
  EXPECT_EQ(sel.CurrentPos(), sel.SelectionStart());

  // Removal gives the text back.
  CodeView_RemoveBlockComment(line);
  EXPECT_EQ(line.Text(), "x;\n    a = 1;\ny;");
  EXPECT_EQ(line.TextRange(line.SelectionStart(), line.SelectionEnd()), "a = 1;");

  // Nested: one command, the inner pair first, each pair one undo action.
  MemoryCodeBuffer nested("/* a /* b */ c */ d /* e */");
  nested.GotoPos(9);
  EXPECT_EQ(CodeView_RemoveBlockComment(nested), 2);
  EXPECT_EQ(nested.Text(), "a b c d /* e */");
  EXPECT_EQ(nested.undoGroups(), 2);
  EXPECT_EQ(nested.CurrentPos(), 3) << "the caret stays after b";
  // Marks without blanks, a comment inside the selection, and none at all.
  MemoryCodeBuffer tight = Selected("x /*y*/ z", 0, 9);
  EXPECT_EQ(CodeView_RemoveBlockComment(tight), 1);
  EXPECT_EQ(tight.Text(), "x y z");
  MemoryCodeBuffer none("a = 1;");
  EXPECT_EQ(CodeView_RemoveBlockComment(none), 0);
  EXPECT_EQ(none.Text(), "a = 1;");
}

TEST(CodeViewCommands, TemplateExpansionIndentsByTheWordsColumn) {
  const std::map<std::string, std::string> model{{"If", "If (c)<r>{<r>    x;<r>}"}};
  MemoryCodeBuffer b("Begin\n        If\nEnd");
  b.GotoPos(16);
  EXPECT_TRUE(CodeView_ExpandTemplate(b, "If", model));
  EXPECT_EQ(b.Text(), "Begin\n        If (c)\n        {\n            x;\n        }\nEnd");
  // A word without a template stays; a word not on the line closes the list.
  MemoryCodeBuffer other("  Close");
  other.GotoPos(7);
  other.AutoCShow(1, "Close");
  EXPECT_FALSE(CodeView_ExpandTemplate(other, "Close", model));
  EXPECT_EQ(other.Text(), "  Close");
  EXPECT_TRUE(other.listShown());
  EXPECT_FALSE(CodeView_ExpandTemplate(other, "If", model));
  EXPECT_FALSE(other.listShown());
  // The occurrence the list completed (at the caret), not an earlier one.
  MemoryCodeBuffer twice("If a If");
  twice.GotoPos(7);
  EXPECT_TRUE(CodeView_ExpandTemplate(twice, "If", model));
  EXPECT_EQ(twice.Text(), "If a If (c)\n     {\n         x;\n     }");
}

TEST(CodeViewCommands, InsertCodeBlock) {
  // On a blank line: the previous line's indentation on every inserted line.
  MemoryCodeBuffer blank("Begin\n    a = 1;\n  \nEnd");
  blank.GotoPos(18);
  CodeView_InsertCodeBlock(blank, "If (x)\n{\n\n    y;\n}");
  EXPECT_EQ(blank.Text(), "Begin\n    a = 1;\n    If (x)\n    {\n\n        y;\n    }\nEnd");
  EXPECT_EQ(blank.CurrentPos(), blank.LineEndPosition(6));
  EXPECT_EQ(blank.undoGroups(), 1);
  // Elsewhere: at the caret, as it is.
  MemoryCodeBuffer text("    x = ;");
  text.GotoPos(8);
  CodeView_InsertCodeBlock(text, "Close\n1");
  EXPECT_EQ(text.Text(), "    x = Close\n1;");
  EXPECT_EQ(text.CurrentPos(), 15);
}

TEST(CodeViewCommands, FormatReindentsTheSelectionUnderTheLineAbove) {
  MemoryCodeBuffer b("Begin\n    If (a)\n\n    {\nx=1;\ny=x+2;\n    }\nEnd");
  const int start = b.PositionFromLine(4);
  b.SetSel(start, b.LineEndPosition(5));
  CodeView_FormatCode(b);
  EXPECT_EQ(b.Text(), "Begin\n    If (a)\n\n    {\n    x = 1;\n    y = x + 2;\n    }\nEnd");
  EXPECT_EQ(b.undoGroups(), 1);
  // Without a selection: the whole text, the caret at the end of its line.
  MemoryCodeBuffer whole("Begin\nx=1;\nEnd");
  whole.GotoPos(7);
  CodeView_FormatCode(whole);
  EXPECT_EQ(whole.LineFromPosition(whole.CurrentPos()), 1);
  EXPECT_EQ(whole.CurrentPos(), whole.LineEndPosition(1));
  EXPECT_NE(whole.Text().find("x = 1;"), std::string::npos) << whole.Text();
}

TEST(CodeViewCommands, PasteOfACopiedLine) {
  const auto pasteOf = [](MemoryCodeBuffer& b, const std::string& clip) { return [&b, clip] { b.ReplaceSel(clip); }; };
  CodeViewShared line;
  line.lineCopied = true;
  // On a line of text indented by 8: the line goes above it with 8, the caret at its end.
  MemoryCodeBuffer b("Begin\n        y = 2;\nEnd");
  b.GotoPos(12);
  CodeView_Paste(b, line, pasteOf(b, "x = 1;\n"));
  EXPECT_EQ(b.Text(), "Begin\n        x = 1;\n        y = 2;\nEnd");
  EXPECT_EQ(b.CurrentPos(), b.LineEndPosition(1));
  EXPECT_EQ(b.undoGroups(), 1);
  // On line 0: indentation 4.
  MemoryCodeBuffer top("Params\nEnd");
  top.GotoPos(2);
  CodeView_Paste(top, line, pasteOf(top, "x;\n"));
  EXPECT_EQ(top.Text(), "    x;\nParams\nEnd");
  // On a blank line: the indentation of the line above.
  CodeViewShared cut;
  cut.lineCut = true;
  MemoryCodeBuffer blank("  a\n\nb");
  blank.GotoPos(4);
  CodeView_Paste(blank, cut, pasteOf(blank, "z;\n"));
  EXPECT_EQ(blank.Text(), "  a\n  z;\n\nb");
  // Neither flag: a plain paste at the caret.
  MemoryCodeBuffer plain("ab");
  plain.GotoPos(1);
  CodeView_Paste(plain, CodeViewShared{}, pasteOf(plain, "X"));
  EXPECT_EQ(plain.Text(), "aXb");
}

}  // namespace
