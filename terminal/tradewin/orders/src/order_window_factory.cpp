// The order windows' factory for the main window's host (see order_window_factory.h).
#include "orders/order_window_factory.h"

OrderWindowHandle::~OrderWindowHandle() {
  if (!m_window) return;
  m_window->hide();
  m_window->deleteLater();  // it may be inside one of its own handlers now
}

void OrderWindowHandle::OnQuote(const ContractChoice& choice) {
  if (m_window) m_window->FollowContract(ContractPair{choice.code, choice.name});
}

void OrderWindowHandle::SaveAndSetContract(const ContractChoice& choice) {
  if (m_window) m_window->SaveAndSetContract(ContractPair{choice.code, choice.name});
}

void OrderWindowHandle::RestoreContract() {
  if (m_window) m_window->RestoreContract();
}

OrderWindowFactory::OrderWindowFactory(OrderWindowServices services, std::function<void(const OrderDlgRequest&)> post)
    : m_services(std::move(services)), m_post(std::move(post)) {
  // A window that asks for another keeps its state here for the next window of its key.
  auto handedOver = m_handedOver;
  auto post_ = m_post;
  m_services.requestWindow = [handedOver, post_](const OrderDlgRequest& request, const OrderDlgState* state) {
    if (state != nullptr) (*handedOver)[request.key] = *state;
    else handedOver->erase(request.key);
    if (post_) post_(request);
  };
  m_makers[0] = [](const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services) {
    return new CPlaceAnOrderDlg(request, state, std::move(services));
  };
}

std::unique_ptr<OrderDialog> OrderWindowFactory::Create(int kind, const OrderDlgRequest& request, const std::string&) {
  const auto maker = m_makers.find(kind);
  if (maker == m_makers.end()) return nullptr;
  std::optional<OrderDlgState> state;
  if (const auto it = m_handedOver->find(request.key); it != m_handedOver->end()) {
    state = it->second;
    m_handedOver->erase(it);
  }
  COrderBaseDlg* window = maker->second(request, state ? &*state : nullptr, m_services);
  if (window == nullptr) return nullptr;
  return std::make_unique<OrderWindowHandle>(window);
}
