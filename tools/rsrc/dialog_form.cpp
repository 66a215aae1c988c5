// "dialog": a DLOG.
#include "dialog_forms.h"
#include "form_codec.h"
#include "json_fields.h"
#include "toolbox/dialog_resources.h"

std::vector<uint8_t> CompileDialog(const nlohmann::json& value) {
  Fields fields(value, "\"dialog\"");
  DialogTemplate dialog{};
  WithContext("\"dialog\"", [&] {
    dialog.bounds = RectOf(fields.Required("bounds"), "bounds");
    dialog.procID = Short(fields.Required("procID"), "procID");
    // A dialog that says nothing is compiled hidden, while CompileControl makes a control visible
    // by default.
    dialog.visible = OptionalBoolean(fields, "visible", false);
    dialog.goAway = OptionalBoolean(fields, "goAway", false);
    dialog.refCon = OptionalLong(fields, "refCon", 0);
    dialog.itemListID = Short(fields.Required("itemList"), "itemList");
    dialog.title = ShortText(fields.Required("title"), "title");
    // Without the key, position stays unset, which differs from "position": 0. The range is
    // unsigned, so 40000 is accepted here though Short would refuse it.
    if (const auto* position = fields.Optional("position")) {
      dialog.position = uint16_t(Integer(*position, "position", 0, 0xFFFF));
    }
  });
  // Must follow the last Optional call, or "position" would be refused as unknown.
  fields.Finish();
  return EncodeForm(dialog, &EncodeDialogTemplate);
}

std::optional<nlohmann::ordered_json> ShowDialog(const std::vector<uint8_t>& data) {
  return ShowForm(data, &DecodeDialogTemplate, &EncodeDialogTemplate,
                  [](const DialogTemplate& dialog) {
                    nlohmann::ordered_json shown;
                    shown["bounds"] = RectJson(dialog.bounds);
                    shown["procID"] = dialog.procID;
                    shown["visible"] = dialog.visible;
                    shown["goAway"] = dialog.goAway;
                    shown["refCon"] = dialog.refCon;
                    shown["itemList"] = dialog.itemListID;
                    shown["title"] = ShownText(dialog.title);
                    // This tests whether a position is present, not its value, so a stored 0 is
                    // shown too and the source compiles back to the same bytes.
                    if (dialog.position) shown["position"] = *dialog.position;
                    return shown;
                  });
}
