// The exported interface of the quote adapter library "quotefeed.so".
//
// Hosts load the library by name (dlopen) and bind these functions by name;
// the pointer types below are what dlsym's results are cast to. Calling
// order: Hq_Init once, then any number of Hq_Sub_Code / Hq_UnSub_Code /
// Hq_SetDataFun / Hq_SetMsgFun from any thread, Hq_Delete once before
// unloading. Callbacks run on the library's own threads and must not call
// Hq_Delete.
//
// Only these six functions are visible (a version script hides the rest),
// and no exception crosses into the host (it is logged instead). The
// library's folder is its host program's; the environment variable
// QUOTEFEED_PROGRAM_DIR names another one for the library alone (test hosts
// use it), read by Hq_Init.
#pragma once

#include <cstdint>

#include "marketdata/quote_record.h"

// A delivered quote: the data thread's own copy, valid during the call only.
using HqDataFun = void (*)(const QuoteRecord* quote);
// A status code (12: connected to the quote broker; 3: outside quote time;
// 1, 2, 4, 5, 15: gateway events passed through). Valid during the call only.
using HqMsgFun = void (*)(const int32_t* code);

extern "C" {
bool Hq_Init(HqDataFun dataFun, HqMsgFun msgFun, const char* serverAddress, int port);
void Hq_Delete();
void Hq_SetDataFun(HqDataFun dataFun);
void Hq_SetMsgFun(HqMsgFun msgFun);
bool Hq_Sub_Code(const char* code);
bool Hq_UnSub_Code(const char* code);
}

using Hq_Init_t = bool (*)(HqDataFun, HqMsgFun, const char*, int);
using Hq_Delete_t = void (*)();
using Hq_SetDataFun_t = void (*)(HqDataFun);
using Hq_SetMsgFun_t = void (*)(HqMsgFun);
using Hq_Sub_Code_t = bool (*)(const char*);
using Hq_UnSub_Code_t = bool (*)(const char*);

namespace quotefeed {
// File name of the library in the installation folder.
inline constexpr const char* kLibraryFile = "quotefeed.so";
}  // namespace quotefeed
