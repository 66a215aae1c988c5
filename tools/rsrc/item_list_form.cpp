// "items": a DITL.
#include <array>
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

constexpr std::array<KindName, 7> kKindNames = {{
    {ItemTemplateKind::kButton, "button"},
    {ItemTemplateKind::kCheckBox, "checkbox"},
    {ItemTemplateKind::kRadioButton, "radio"},
    {ItemTemplateKind::kStaticText, "static"},
    {ItemTemplateKind::kEditText, "edit"},
    {ItemTemplateKind::kUser, "user"},
    {ItemTemplateKind::kControl, "control"},
}};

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

bool HasText(ItemTemplateKind kind) {
  return kind != ItemTemplateKind::kUser && kind != ItemTemplateKind::kControl;
}

ItemTemplate CompileItem(const nlohmann::json& value, const std::string& what) {
  Fields fields(value, what);
  ItemTemplate item{};
  WithContext(what, [&] {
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
  });
  fields.Finish();
  return item;
}

}  // namespace

std::vector<uint8_t> CompileItems(const nlohmann::json& value) {
  if (!value.is_array()) throw SourceError("\"items\" must be an array of items");
  std::vector<ItemTemplate> items;
  for (size_t i = 0; i < value.size(); ++i) {
    items.push_back(CompileItem(value[i], "item " + std::to_string(i + 1)));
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
                      if (!item.enabled) entry["enabled"] = false;
                      if (HasText(item.kind)) entry["text"] = ShownText(item.text);
                      if (item.kind == ItemTemplateKind::kControl)
                        entry["control"] = item.controlID;
                      shown.push_back(std::move(entry));
                    }
                    return shown;
                  });
}
