// OrderWindowFactory makes the order windows for the main window's
// order-dialog host: kind 0 the order panel, other kinds from the makers
// registered for them. A window that switches kind hands its state to the
// factory (through OrderWindowServices::requestWindow), which gives it to
// the next window of that key. The host's handle deletes its window with
// deleteLater, so a window may ask for its own replacement from one of its
// handlers. Window thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "orders/order_window.h"
#include "shell/order_dialog_host.h"

// The host's handle of an order window: the window goes with deleteLater.
class OrderWindowHandle : public OrderDialog {
 public:
  explicit OrderWindowHandle(COrderBaseDlg* window) : m_window(window) {}
  ~OrderWindowHandle() override;
  QWidget& Window() override { return *m_window; }
  void OnQuote(const ContractChoice& choice) override;
  void SaveAndSetContract(const ContractChoice& choice) override;
  void RestoreContract() override;
  COrderBaseDlg* Dialog() const { return m_window.data(); }

 private:
  QPointer<COrderBaseDlg> m_window;
};

class OrderWindowFactory : public OrderDialogFactory {
 public:
  // Makes the window of a kind from the request and the handed-over state (or null).
  using Maker = std::function<COrderBaseDlg*(const OrderDlgRequest&, const OrderDlgState*, OrderWindowServices)>;

  // `post` delivers message 15003 to the main window (queued or direct).
  OrderWindowFactory(OrderWindowServices services, std::function<void(const OrderDlgRequest&)> post);

  // Another kind's window (kinds 1 to 10; kind 0 is the panel).
  void Register(int kind, Maker maker) { m_makers[kind] = std::move(maker); }
  std::unique_ptr<OrderDialog> Create(int kind, const OrderDlgRequest& request, const std::string& arg) override;

  const OrderWindowServices& Services() const { return m_services; }

 private:
  OrderWindowServices m_services;
  std::function<void(const OrderDlgRequest&)> m_post;
  std::map<int, Maker> m_makers;
  std::shared_ptr<std::map<int, OrderDlgState>> m_handedOver = std::make_shared<std::map<int, OrderDlgState>>();
};
