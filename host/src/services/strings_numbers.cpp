// Strings and numbers: string lists, templates, number texts, prefix letters, error reports,
// channel and extension names, and the host's setting codes.
#include "hostkit/number_text.h"
#include "services/service_call.h"
#include "services/services.h"
#include "toolbox/memory.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace hostkit::services {

void HostGetIndString(Handle list, int32_t index, Str255* out) {
  ServiceCall call(kHostGetIndString);
  if (!call || out == nullptr) return;
  // The narrowing comes before the list is looked at, so the index passes through it even when
  // list is null.
  int16_t item = call.narrow("index", index);
  *out = Str255{};
  // A null list gives the empty text without a breach; only a handle that is set but not live is
  // reported. Either way out has been emptied, so the caller never reads an old text.
  if (list == nullptr) return;
  if (!IsLiveHandle(list)) {
    call.breach(BreachKind::HandleNotLive, "was given a string list handle that is not live.");
    return;
  }
  GetIndStringFromHandle(*out, list, item);
}

// Rewrites text in place: InsertParam builds the result from both strings, and only then does it
// replace text. With either pointer null, text stays as it was.
void HostInsertParam(Str255* text, const Str255* parameter) {
  ServiceCall call(kHostInsertParam);
  if (!call || text == nullptr || parameter == nullptr) return;
  SetStr255(text, InsertParam(Str255Bytes(*text), Str255Bytes(*parameter)));
}

Str255 HostNumberToString(double value, int32_t digits, int32_t flag) {
  ServiceCall call(kHostNumberToString);
  if (!call) return Str255{};
  int16_t count = call.narrow("digits", digits);
  // The flag passes through narrow like the other arguments, but its value does not reach
  // NumberText and so does not shape the result.
  call.narrow("flag", flag);
  return MakeStr255(NumberText(value, count));
}

double HostStringToNumber(const Str255* text) {
  ServiceCall call(kHostStringToNumber);
  if (!call || text == nullptr) return 0.0;
  // A text that is not a number gives 0, which the module's clamps then bound.
  return ParseNumber(Str255Bytes(*text)).value_or(0.0);
}

int32_t HostPrefixChar(int32_t power) {
  ServiceCall call(kHostPrefixChar);
  // A refused call answers with a space, so the caller still gets a printable character.
  if (!call) return ' ';
  return PrefixChar(call.narrow("power", power));
}

void HostReportError(const Str255* message) {
  ServiceCall call(kHostReportError);
  if (!call || message == nullptr) return;
  // The module's strings are in Mac Roman while the host's reporter takes UTF-8, hence the
  // conversion.
  call.host().reportError(MacRomanToUtf8(Str255Bytes(*message)));
}

void HostGetChannelTitle(int32_t channel, Str255* out) {
  ServiceCall call(kHostGetChannelTitle);
  if (!call || out == nullptr) return;
  SetStr255(out, call.document().title(call.narrow("channel", channel)));
}

void HostGetChannelName(int32_t channel, Str255* out) {
  ServiceCall call(kHostGetChannelName);
  if (!call || out == nullptr) return;
  SetStr255(out, call.document().name(call.narrow("channel", channel)));
}

void HostGetExtensionName(int32_t extensionRef, Str255* out) {
  ServiceCall call(kHostGetExtensionName);
  if (!call || out == nullptr) return;
  std::optional<Function> function =
      call.host().functionOf(call.narrow("extensionRef", extensionRef));
  if (!function) {
    // The message quotes extensionRef as the module passed it, before narrowing. The title and
    // name services above make no such check and leave the channel number to the document.
    call.breach(
        BreachKind::UnknownExtension,
        "was given extension " + std::to_string(extensionRef) + ", which the host did not assign.");
    *out = Str255{};
    return;
  }
  SetStr255(out, FunctionLabel(*function));
}

// Maps an extension's own setting code to one that is unique across the host; 0 is the answer for
// each failure. The same pair gets the same code on every successful call, since the router
// remembers it.
int32_t HostSettingCode(int32_t localCode, int32_t extensionRef) {
  ServiceCall call(kHostSettingCode);
  if (!call) return 0;
  // The router keys on unsigned codes, so a local code of -1 is looked up as 65535.
  uint16_t local = static_cast<uint16_t>(call.narrow("localCode", localCode));
  int16_t ref = call.narrow("extensionRef", extensionRef);
  // This check must precede the router, which would give a code to any pair it is asked about,
  // even one with an unknown extension.
  if (!call.host().functionOf(ref)) {
    call.breach(BreachKind::UnknownExtension,
                "was given extension " + std::to_string(ref) + ", which the host did not assign.");
    return 0;
  }
  std::optional<int16_t> code = call.host().settingRouter().hostCode(ref, local);
  if (!code) {
    call.breach(BreachKind::NoHostCodeLeft,
                "has no host code left for local code " + std::to_string(local) + ".");
    return 0;
  }
  return *code;
}

}  // namespace hostkit::services
