// "items": a DITL.
#include <array>
#include <cctype>
#include <set>
#include <string_view>

#include "dialog_forms.h"
#include "form_codec.h"
#include "json_fields.h"
#include "toolbox/dialog_resources.h"

namespace {

struct KindName {
  ItemTemplateKind kind;
  std::string_view name;
};

// KindNamed and NameOf both search this table, so a kind is read and shown under the same word.
// The size is written out and must grow with a new entry.
constexpr std::array<KindName, 7> kKindNames = {{
    {ItemTemplateKind::kButton, "button"},
    {ItemTemplateKind::kCheckBox, "checkbox"},
    {ItemTemplateKind::kRadioButton, "radio"},
    {ItemTemplateKind::kStaticText, "static"},
    {ItemTemplateKind::kEditText, "edit"},
    {ItemTemplateKind::kUser, "user"},
    {ItemTemplateKind::kControl, "control"},
}};

// The known names are gathered during the search, so when nothing matches the message can list
// them all.
ItemTemplateKind KindNamed(const std::string& name) {
  std::string names;
  for (const KindName& known : kKindNames) {
    if (known.name == name) return known.kind;
    names += (names.empty() ? "\"" : ", \"") + std::string(known.name) + "\"";
  }
  throw SourceError("\"kind\" is \"" + name + "\"; it must be one of " + names);
}

std::string_view NameOf(ItemTemplateKind kind) {
  for (const KindName& known : kKindNames) {
    if (known.kind == kind) return known.name;
  }
  return {};
}

// CompileItem and ShowItems share this test. It keeps "text" from being asked for on user and
// control items, so Finish refuses it there.
bool HasText(ItemTemplateKind kind) {
  return kind != ItemTemplateKind::kUser && kind != ItemTemplateKind::kControl;
}

// An item's name becomes a constant k<name> of its number (rsrc items).
bool IsItemName(const std::string& name) {
  // ItemCount is refused because rsrc items writes a kItemCount of its own into each list's
  // namespace. A name such as "Cancel" becomes kCancel. The cast is needed because isupper is
  // undefined for negative char values.
  if (name.empty() || name == "ItemCount" || !std::isupper(static_cast<unsigned char>(name[0]))) {
    return false;
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The caller passes the same names set for each item of a list, which is how a repeated name is
// found.
ItemTemplate CompileItem(const nlohmann::json& value, const std::string& what,
                         std::set<std::string>& names) {
  Fields fields(value, what);
  ItemTemplate item{};
  WithContext(what, [&] {
    // The kind is read first because it decides whether "text" or "control" is asked for.
    item.kind = KindNamed(MacRomanText(fields.Required("kind"), "kind"));
    item.rect = RectOf(fields.Required("rect"), "rect");
    item.enabled = OptionalBoolean(fields, "enabled", true);
    if (HasText(item.kind)) {
      const auto* text = fields.Optional("text");
      item.text = text ? ShortText(*text, "text") : "";
    }
    if (item.kind == ItemTemplateKind::kControl) {
      item.controlID = Short(fields.Required("control"), "control");
    }
    // The name is checked but not stored in the template, so it does not reach the compiled data
    // and ShowItems cannot give it back.
    if (const auto* name = fields.Optional("name")) {
      // A value that is not a string becomes an empty text, which IsItemName refuses, so it gets
      // the same message as a badly formed name.
      const std::string text = name->is_string() ? name->get<std::string>() : "";
      if (!IsItemName(text)) {
        throw SourceError("\"name\" must be letters and digits beginning with a capital " +
                          std::string("(and not ItemCount), not ") + name->dump());
      }
      // The comparison minds case, so "Ok" and "OK" may stand in one list.
      if (!names.insert(text).second) {
        throw SourceError("\"name\" \"" + text + "\" is given to an earlier item too");
      }
    }
  });
  fields.Finish();
  return item;
}

}  // namespace

std::vector<uint8_t> CompileItems(const nlohmann::json& value) {
  if (!value.is_array()) throw SourceError("\"items\" must be an array of items");
  std::vector<ItemTemplate> items;
  // The set lives for one call, so two item lists may use the same item names.
  std::set<std::string> names;
  for (size_t i = 0; i < value.size(); ++i) {
    // Items are counted from 1, as in the constants that rsrc items writes: value[0] is "item 1".
    items.push_back(CompileItem(value[i], "item " + std::to_string(i + 1), names));
  }
  return EncodeForm(items, &EncodeItemList);
}

std::optional<nlohmann::ordered_json> ShowItems(const std::vector<uint8_t>& data) {
  return ShowForm(data, &DecodeItemList, &EncodeItemList,
                  [](const std::vector<ItemTemplate>& items) {
                    auto shown = nlohmann::ordered_json::array();
                    for (const ItemTemplate& item : items) {
                      nlohmann::ordered_json entry;
                      entry["kind"] = NameOf(item.kind);
                      entry["rect"] = RectJson(item.rect);
                      // Shown only when false, because CompileItem takes a missing key as true.
                      if (!item.enabled) entry["enabled"] = false;
                      if (HasText(item.kind)) entry["text"] = ShownText(item.text);
                      if (item.kind == ItemTemplateKind::kControl)
                        entry["control"] = item.controlID;
                      shown.push_back(std::move(entry));
                    }
                    return shown;
                  });
}
