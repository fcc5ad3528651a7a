// The base of the generator window's panels: their controls by id and the
// window's command road. A panel sends every command as a GeneratorCommand
// holding copies of the texts it needs, so what the window does never depends
// on what the panel shows later.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "stratforge/logic/generator_window_logic.h"
#include "ui/template_controls.h"

class CGeneratorPanel : public QWidget {
 public:
  using Send = std::function<int(const GeneratorCommand& command)>;
  CGeneratorPanel(QWidget* parent, const char* name, Send send);
  QWidget* Control(int id) const { return m_controls.Control(id); }

 protected:
  // A command with a text only.
  int SendCommand(std::intptr_t code, const std::string& text);
  // The same, after the current event: the panel never waits on the window.
  void PostCommand(GeneratorCommand command);

  Send m_send;
  TemplateControls m_controls;
};
