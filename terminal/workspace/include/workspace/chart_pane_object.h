// The chart pane object: the JSON object that stands for one chart pane in a
// page file, written from a chart's state and read back into it.
//
//   {"cycleValue", "cycleUnit", "graphType", "showQuotation", "LinkWnd",
//    "chief": {"contractCode", "contractName", "marketCode", "marketName",
//              "nDot", "unitChange", "unitDataSource",
//              "idctrArry", "idctrArryMinute", "idctrArryTick"}}
//
// Writing rewrites only the keys of the chart's current type: each type's
// indicator array survives while the pane shows another type. Window thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "chart/stock_graph.h"

// Rewrites `page` from the chart: the scalars, the seven contract keys of
// "chief", and the indicator array of `graphType` (0 "idctrArry" from the
// main list, each element led by "vRectRateArry" and "dKlineWidth"; 1
// "idctrArryMinute" from the minute list; 2 "idctrArryTick" from the main
// list), built afresh, null for an empty list. No errors.
void ChartPaneObject_Write(Json::Value& page, const CStockGraph& graph, int graphType);

// The object of a new K-line pane of `code` at 1 × 60 seconds with the "K线" indicator only.
Json::Value ChartPaneObject_DefaultKline(const std::string& code);

// One indicator object as written (without the K-line chart's two keys).
Json::Value ChartPaneObject_IndicatorObject(const IndicatorInfo& indicator);

// "%.2f" ratios joined by "|", and back (a piece that is not a number reads 0).
std::string ChartPaneObject_RatesText(const std::vector<double>& rates);
std::vector<double> ChartPaneObject_ParseRates(const std::string& text);

// Reads the scalars and the contract keys into the chart: cycle, quote-panel
// and linked-window flags, the seven contract fields (missing keys read 0,
// false or empty). The chart type is the caller's. No errors.
void ChartPaneObject_ReadState(const Json::Value& page, CStockGraph& graph);

// The contract service's description of the chart's contract replaces the
// stored name, exchange code and name, decimals and tick; data source 1.
void ChartPaneObject_ApplyContract(CStockGraph& graph, const InstrumentDetailInfo& detail);

// Makes the indicator of a "chName" for the pane (null when it cannot be made).
using PaneIndicatorMaker = std::function<IndicatorInfo*(const std::string& chName)>;

// The K-line chart's indicators of "chief"."idctrArry", in order: the bar
// width from "dKlineWidth" unless it is within 0.000001 of 0, the window
// ratios from "vRectRateArry", then the indicator made by `make` with its
// window, parameter values and line colours and styles by position (elements
// beyond the indicator's parameters and lines are ignored). Each indicator
// made is passed to `bind`. An object without "chief" or without the array
// makes none. Returns the indicators made.
std::vector<IndicatorInfo*> ChartPaneObject_LoadKline(const Json::Value& page, CStockGraph& graph,
                                                      const PaneIndicatorMaker& make,
                                                      const std::function<void(IndicatorInfo&)>& bind);

// The indicator array of a chart type in "chief" ("idctrArry", "idctrArryMinute",
// "idctrArryTick"); null when the object has none.
const Json::Value& ChartPaneObject_IndicatorArray(const Json::Value& page, int graphType);

// The playback page's indicators of the array of `graphType`, in order: as
// ChartPaneObject_LoadKline (the K-line chart's bar width and window ratios
// too), each line also taking its "targetStyle". Returns the indicators made.
std::vector<IndicatorInfo*> ChartPaneObject_LoadPlayback(const Json::Value& page, int graphType, CStockGraph& graph,
                                                         const PaneIndicatorMaker& make,
                                                         const std::function<void(IndicatorInfo&)>& bind);
