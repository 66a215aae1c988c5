// The content forms of the dialog resources:
//   "dialog"  (DLOG) {"bounds": [top, left, bottom, right], "procID", "visible", "goAway",
//                     "refCon", "itemList": DITL ID, "title", "position" (optional)}
//   "items"   (DITL) [{"kind": "button" | "checkbox" | "radio" | "static" | "edit" | "user" |
//                      "control", "rect", "enabled" (default true), "text" (the text kinds),
//                      "control": CNTL ID (control items)}, ...]
//   "control" (CNTL) {"rect", "procID", "value", "visible", "refCon", "title", and "min" and
//                     "max"; a popup (procID 1008 to 1023) gives "menu" (its MENU ID, kept in
//                     min) and "titleWidth" (kept in max) instead}
//   "menu"    (MENU) {"id", "title", "enabled", "items": ["text" | {"text", "enabled",
//                     "mark", "key", "icon", "style"}, ...], and "procID", "width", "height"}
// Keys with a default may be left out; rectangles are in the order top, left, bottom, right.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

std::vector<uint8_t> CompileDialog(const nlohmann::json& value);
std::optional<nlohmann::ordered_json> ShowDialog(const std::vector<uint8_t>& data);

std::vector<uint8_t> CompileItems(const nlohmann::json& value);
std::optional<nlohmann::ordered_json> ShowItems(const std::vector<uint8_t>& data);

std::vector<uint8_t> CompileControl(const nlohmann::json& value);
std::optional<nlohmann::ordered_json> ShowControl(const std::vector<uint8_t>& data);

std::vector<uint8_t> CompileMenu(const nlohmann::json& value);
std::optional<nlohmann::ordered_json> ShowMenu(const std::vector<uint8_t>& data);
