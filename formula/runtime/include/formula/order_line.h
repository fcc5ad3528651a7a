// The line a module of a live run logs for each order its strategy books
// (FormulaBase::BookTrade). A host that exports Log_AppendModuleOrderLine
// (framework/foundation/log.h) queues it from its fields, made on the log's
// own thread by this format; elsewhere the module makes it itself by the
// same format.
#pragma once

#include "platform/compiled_format.h"

// By printf's rules, from: the strategy's word ("策略"; "" in the phone
// build), the lots, the fill price, the price the order asked, the side's
// code, and the settings' nBuyNum and dAddPrice.
inline constexpr plat::format_detail::Literal kFormulaOrderLine{
    "%s内部成功发单  count=%d,price=%.2f  外部实际价格=%.2f 方向=%d 参数nBuyNum=%d 参数dAddPrice=%.2f\r\n"};
