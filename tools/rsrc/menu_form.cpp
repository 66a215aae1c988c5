// "menu": a MENU. An item with nothing but a text may be given as that text.
#include "dialog_forms.h"
#include "form_codec.h"
#include "json_fields.h"
#include "toolbox/dialog_resources.h"

namespace {

// A missing key gives 0, so leaving it out and writing 0 compile alike.
uint8_t OptionalByte(Fields& fields, const std::string& key) {
  const auto* value = fields.Optional(key);
  return value ? uint8_t(Integer(*value, key, 0, 255)) : 0;
}

MenuItemTemplate CompileMenuItem(const nlohmann::json& value, const std::string& what) {
  // The text form sets only item.text and leaves the rest as MenuItemTemplate initializes it. That
  // must agree with IsPlain, or an item shown as a bare text would not compile back to the same
  // data.
  MenuItemTemplate item;
  if (value.is_string()) {
    item.text = WithContext(what, [&] { return ShortText(value, "text"); });
    return item;
  }
  // The longer name tells the reader about both forms when the value is neither, such as a number.
  Fields fields(value, what + " (a text, or an object with \"text\")");
  WithContext(what, [&] {
    item.text = ShortText(fields.Required("text"), "text");
    item.enabled = OptionalBoolean(fields, "enabled", true);
    item.mark = OptionalByte(fields, "mark");
    if (const auto* key = fields.Optional("key")) {
      const std::string text = MacRomanText(*key, "key");
      // The size is taken after conversion, so "é" counts as one although it is two bytes in
      // UTF-8. An empty text is refused too.
      if (text.size() != 1) throw SourceError("\"key\" must be one character");
      item.key = uint8_t(text[0]);
    }
    item.icon = OptionalByte(fields, "icon");
    item.style = OptionalByte(fields, "style");
  });
  fields.Finish();
  return item;
}

// This must test each member besides the text that CompileMenuItem can set. ShowMenu writes a
// plain item as its text alone, so a member not tested here would be lost from the dump.
bool IsPlain(const MenuItemTemplate& item) {
  return item.enabled && item.icon == 0 && item.key == 0 && item.mark == 0 && item.style == 0;
}

}  // namespace

std::vector<uint8_t> CompileMenu(const nlohmann::json& value) {
  Fields fields(value, "\"menu\"");
  MenuTemplate menu{};
  WithContext("\"menu\"", [&] {
    menu.menuID = Short(fields.Required("id"), "id");
    menu.title = ShortText(fields.Required("title"), "title");
    menu.enabled = OptionalBoolean(fields, "enabled", true);
    menu.procID = OptionalShort(fields, "procID", 0);
    menu.width = OptionalShort(fields, "width", 0);
    menu.height = OptionalShort(fields, "height", 0);
    const auto& items = fields.Required("items");
    if (!items.is_array()) throw SourceError("\"items\" must be an array of items");
    for (size_t i = 0; i < items.size(); ++i) {
      // This runs inside the menu's own context, and items are counted from 1, so items[0] is
      // reported as "item 1".
      menu.items.push_back(CompileMenuItem(items[i], "item " + std::to_string(i + 1)));
    }
  });
  fields.Finish();
  return EncodeForm(menu, &EncodeMenuTemplate);
}

std::optional<nlohmann::ordered_json> ShowMenu(const std::vector<uint8_t>& data) {
  return ShowForm(data, &DecodeMenuTemplate, &EncodeMenuTemplate, [](const MenuTemplate& menu) {
    nlohmann::ordered_json shown;
    shown["id"] = menu.menuID;
    shown["title"] = ShownText(menu.title);
    shown["enabled"] = menu.enabled;
    // Zero is what CompileMenu assumes for these three keys, so they are left out then without
    // changing what the source compiles to.
    if (menu.procID != 0) shown["procID"] = menu.procID;
    if (menu.width != 0) shown["width"] = menu.width;
    if (menu.height != 0) shown["height"] = menu.height;
    auto items = nlohmann::ordered_json::array();
    for (const MenuItemTemplate& item : menu.items) {
      if (IsPlain(item)) {
        items.push_back(ShownText(item.text));
        continue;
      }
      nlohmann::ordered_json entry;
      entry["text"] = ShownText(item.text);
      if (!item.enabled) entry["enabled"] = false;
      if (item.mark != 0) entry["mark"] = item.mark;
      // The key goes back to a one-character text, as CompileMenuItem reads it, while mark, icon
      // and style stay numbers.
      if (item.key != 0) entry["key"] = ShownText(std::string(1, char(item.key)));
      if (item.icon != 0) entry["icon"] = item.icon;
      if (item.style != 0) entry["style"] = item.style;
      items.push_back(std::move(entry));
    }
    // Added last because ordered_json keeps the order of insertion, which puts the menu's own keys
    // ahead of its items.
    shown["items"] = std::move(items);
    return shown;
  });
}
