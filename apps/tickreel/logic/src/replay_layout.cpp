#include "tickreel/logic/replay_layout.h"

int Replay_ListBorder(const ReplayRect& client) { return client.left + (client.right - 193) / 2 + 255; }

ReplayRects Replay_LayoutRects(const ReplayRect& client, int h) {
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int M = Replay_ListBorder(client);
  ReplayRects rects;
  rects[kPaneFund] = {L + 10, T + 42, L + 245, B - 205};
  rects[kPaneCurve] = {L + 10, B - 200, L + 245, B - 10};
  rects[kPaneChart] = {L + 255, T + 42, R - 10, B - h - 5};
  rects[kPaneUdEdge] = {L + 255, B - h - 5, R - 10, B - h};
  rects[kPaneUpperList] = {L + 255, B - h, M, B - 10};
  rects[kPaneLrEdge] = {M, B - h, M + 5, B - 10};
  rects[kPaneLowerList] = {M + 5, B - h, R - 10, B - 10};
  return rects;
}

int Replay_CorrectBottomHeight(int h, int clientBottom) {
  if (h + 200 > clientBottom) return clientBottom - 200;
  if (h < kReplayMinBottomHeight) return kReplayMinBottomHeight;
  return h;
}

void ReplayLayout::Init(const ReplayRect& client) {
  m_bottomHeight = kReplayStartBottomHeight;
  m_rects = Replay_LayoutRects(client, m_bottomHeight);
}

bool ReplayLayout::OnSize(const ReplayRect& client, bool minimised) {
  if (!m_initialised || minimised) return false;
  m_bottomHeight = Replay_CorrectBottomHeight(m_bottomHeight, client.bottom);
  m_rects = Replay_LayoutRects(client, m_bottomHeight);
  return true;
}

ReplayKeyAction Replay_KeyAction(int key, bool replayRunning) {
  if (key == '\r' || key == 27) return ReplayKeyAction::NotConsumed;
  if (key >= 'A' && key <= 'Z' && !replayRunning) return ReplayKeyAction::OpenPicker;
  return ReplayKeyAction::Default;
}

char Replay_PickerLetter(int key) { return static_cast<char>(key - 'A' + 'a'); }
