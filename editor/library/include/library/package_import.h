// Strategy packages into the editor: the download of a package link of the
// cloud strategy pages and its import (PolicyImport_*), and the strategy
// templates, packages of the template folder unpacked one at a time for the
// template browser (Template_*). The import is the one package import of
// foundation/policypackage.h (Policy_ImportEditorPackage); the result of an
// import is one message text for the caller's message box. Paths relative to
// the installation folder unless they say otherwise. The caller's thread (a
// download blocks it for the transfer).
#pragma once

#include <functional>
#include <string>

inline constexpr const char* kPolicyImportDownloadFailed = "下载策略失败!";
inline constexpr const char* kPolicyImportUnpackError = "策略文件解压错误！";
inline constexpr const char* kPolicyImportNoSource = "策略包不含源码，无法导入";
inline constexpr const char* kTemplateDataError = "模版数据错误!";
// The folder of the strategy templates, and the root of their extraction folders.
inline constexpr const char* kTemplateFolder = "system/formula/template/policytemplate/";

// Downloads `url` (a link of the business web server only) to
// "system/temp/PolicyImport.cz" (deleted first): that path, or "失败".
std::string PolicyImport_Download(const std::string& url);

// Imports the local package at `packagePath` for the user with the catalogue
// sub-kind `subType`. `downloaded`: a package without source is refused
// ("策略包不含源码，无法导入"). `askOverwrite` answers "策略已存在，是否覆盖" (unset:
// "<name>策略已存在！"). Texts: "策略文件解压错误！" (no description, an unsafe
// package), "<name>策略导入失败" (files), "<name>策略导入失败!" (catalogue),
// "<name>策略导入成功!". `imported` (when given) gets the display name of an
// imported strategy.
std::string PolicyImport_ImportPackage(int subType, const std::string& packagePath, const std::string& userId,
                                       bool downloaded = false, const std::function<bool()>& askOverwrite = {},
                                       std::string* imported = nullptr);

// The download and the import (sub-kind 4) of a package link: "下载策略失败!"
// or the import's text.
std::string PolicyImport_DownloadAndImport(const std::string& url, const std::string& userId,
                                           std::string* imported = nullptr);

// Makes the extraction root "<template folder>1/" exist and empty of earlier
// extractions; false when it cannot be made.
bool Template_PrepareWorkDir();

// Unpacks the template package `templateFile` (a file name of the template
// folder) afresh into "<template folder>1/<name>/": `scriptText` its
// container's text ("模版数据错误!" when it has none), `modulePath` its module
// relative to the installation folder (empty when none). False when the
// package does not unpack.
bool Template_LoadPackage(const std::string& templateFile, std::string& scriptText, std::string& modulePath);

// The text of a container file; empty when it cannot be read.
std::string Template_ReadScript(const std::string& path);
