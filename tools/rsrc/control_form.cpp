// "control": a CNTL. A popup names its menu and title width in place of min and max.
#include "dialog_forms.h"
#include "form_codec.h"
#include "json_fields.h"
#include "toolbox/dialog_resources.h"

// Everything but "rect" and "procID" has a default, except that a popup also needs "menu".
std::vector<uint8_t> CompileControl(const nlohmann::json& value) {
  Fields fields(value, "\"control\"");
  ControlTemplate control{};
  WithContext("\"control\"", [&] {
    control.rect = RectOf(fields.Required("rect"), "rect");
    // Read before the branch below, since procID decides which of the remaining keys are asked
    // for.
    control.procID = Short(fields.Required("procID"), "procID");
    control.value = OptionalShort(fields, "value", 0);
    control.visible = OptionalBoolean(fields, "visible", true);
    control.refCon = OptionalLong(fields, "refCon", 0);
    const auto* title = fields.Optional("title");
    control.title = title ? ShortText(*title, "title") : "";
    if (IsPopupProcID(control.procID)) {
      // Without this check a popup with "min" would fail as lacking "menu" or as having an unknown
      // key, with no hint of which keys to use.
      if (value.contains("min") || value.contains("max")) {
        throw SourceError("a popup gives its MENU ID as \"menu\" and its title width as " +
                          std::string("\"titleWidth\", not \"min\" and \"max\""));
      }
      // The template has no members of its own for these. With "menu": 130 and "titleWidth": 80,
      // min becomes 130 and max 80.
      control.min = Short(fields.Required("menu"), "menu");
      control.max = OptionalShort(fields, "titleWidth", 0);
    } else {
      // "menu" and "titleWidth" are not asked for on this path, so Finish refuses them on a
      // control that is no popup.
      control.min = OptionalShort(fields, "min", 0);
      control.max = OptionalShort(fields, "max", 0);
    }
  });
  fields.Finish();
  return EncodeForm(control, &EncodeControlTemplate);
}

std::optional<nlohmann::ordered_json> ShowControl(const std::vector<uint8_t>& data) {
  return ShowForm(data, &DecodeControlTemplate, &EncodeControlTemplate,
                  [](const ControlTemplate& control) {
                    nlohmann::ordered_json shown;
                    shown["rect"] = RectJson(control.rect);
                    shown["procID"] = control.procID;
                    shown["value"] = control.value;
                    shown["visible"] = control.visible;
                    shown["refCon"] = control.refCon;
                    shown["title"] = ShownText(control.title);
                    // The same test as in CompileControl, so the keys shown are the ones it
                    // accepts for this procID.
                    if (IsPopupProcID(control.procID)) {
                      shown["menu"] = control.min;
                      shown["titleWidth"] = control.max;
                    } else {
                      shown["min"] = control.min;
                      shown["max"] = control.max;
                    }
                    return shown;
                  });
}
