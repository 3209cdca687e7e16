#pragma once
// A temporary root folder for the engine's file system, for tests that run scripts: set before the file
// system is first used, removed when the test program ends. Holds Data/Scripts/init.zls, which the script
// state runs at construction; it defines the function InitScriptRan and nothing SaveText would write.
#include <string>

const std::string& ScriptTestRoot();
// Writes a file under the root (relative path with '/'), creating its folders.
void WriteScriptTestFile(const std::string& relativePath, const std::string& content);
// The whole content of a file.
std::string ReadScriptTestFile(const std::string& path);
