/*
 * Turns a selector and its parameter block into a virtual call on one extension object and packs
 * the answer into an intptr_t. ExtensionDispatch first runs DispatchCommon, which stores the
 * host's table and serves the basic selectors, and then DispatchFunction for the channel
 * operations. Both run inside one try block, so a failure in either ends in ReportEscapedFailure
 * and not in the host.
 */
#include "framework/dispatch.h"

#include "abi/resource_ids.h"
#include "framework/host_services.h"
#include "framework/host_table.h"
#include "toolbox/resources.h"

namespace {

// Changes only the type of the handle; nothing is checked, and a null handle stays null for the
// operation to deal with.
LocalDataType** SettingsOf(Handle settings) {
  return reinterpret_cast<LocalDataType**>(settings);
}

// The selector decides which member of p is read, so a new case must use the member that belongs
// to its selector. Boolean answers become 1 or 0.
intptr_t DispatchFunction(ComputedFunction& f, int16_t selector, SelectorParams* p) {
  switch (selector) {
    case kSelReserved5:
      return f.ReservedQuery5();
    case kSelNewSettings:
      // Two results come back: the handle as the return value, and the created flag written
      // straight into the parameter block.
      return reinterpret_cast<intptr_t>(
          f.NewSettings(p->newSettings.channel, &p->newSettings.createdFlag));
    case kSelFunctionName:
      f.GetFunctionName(p->functionName.name, SettingsOf(p->functionName.settings));
      return 0;
    case kSelComputeRecorded: {
      const ComputeRecordedParams& c = p->computeRecorded;
      f.ComputeRecorded(c.ownData, c.output, c.block, c.start, c.end, c.alignTrailing != 0,
                        SettingsOf(c.settings));
      return 0;
    }
    case kSelSettingsDialog:
      return f.DoSettingsDialog(p->settingsDialog.channel, SettingsOf(p->settingsDialog.settings))
                 ? 1
                 : 0;
    case kSelApplySetting:
      f.ApplySetting(p->applySetting.message, SettingsOf(p->applySetting.settings));
      return 0;
    case kSelChannelInfo:
      f.GetChannelInfo(p->channelInfo.block, &p->channelInfo.info,
                       SettingsOf(p->channelInfo.settings));
      return 0;
    case kSelHasData:
      return f.HasData(p->hasData.block, SettingsOf(p->hasData.settings)) ? 1 : 0;
    case kSelUnits:
      // The flag lies in the parameter block itself, while units is a pointer taken from the block
      // and passed on.
      return f.GetUnits(p->units.block, &p->units.unitsFlag, p->units.units,
                        SettingsOf(p->units.settings))
                 ? 1
                 : 0;
    case kSelSamplingEvent:
      f.SamplingEvent(p->samplingEvent.eventCode, SettingsOf(p->samplingEvent.settings));
      return 0;
    case kSelComputeSampling: {
      const ComputeSamplingParams& c = p->computeSampling;
      f.ComputeSampling(c.previous, c.newest, c.bufferLength, c.channel, c.rawBuffers,
                        c.computedBuffers, SettingsOf(c.settings));
      return 0;
    }
    case kSelUsesChannel:
      return f.UsesChannel(p->usesChannel.channel, p->usesChannel.kind,
                           SettingsOf(p->usesChannel.settings))
                 ? 1
                 : 0;
    case kSelSourceTitle:
      f.GetSourceTitle(p->sourceTitle.titleRecord, SettingsOf(p->sourceTitle.settings));
      return 0;
    default:
      return 0;
  }
}

// Tells the user that an operation failed, with item 1 of the error list of the current
// resource chain. A failure while reporting must not leave the entry either: the host
// process would end.
void ReportEscapedFailure() noexcept {
  try {
    Str255 message;
    GetIndString(message, kErrorStringList, 1);
    HostReportError(message);
  } catch (...) {
  }
}

}  // namespace

intptr_t DispatchCommon(TessaryExtensionBase& extension, int16_t selector, SelectorParams* params,
                        const HostServiceTable* table) {
  // Stored before the switch, even for a selector that is not handled here, so that the operation
  // that follows finds the table that came with this call.
  gHostTable = table;
  switch (selector) {
    case kSelSetExtensionRef:
      extension.SetExtensionRef(params->setExtensionRef.extensionRef);
      return 0;
    case kSelInterfaceCode:
      return extension.GetInterfaceCode(selector, params, table);
    case kSelReserved2:
      return extension.ReservedQuery2() ? 1 : 0;
    case kSelReserved3:
      extension.ReservedNotice3();
      return 0;
    case kSelReserved4:
      extension.ReservedNotice4();
      return 0;
    default:
      return 0;
  }
}

intptr_t ExtensionDispatch(ComputedFunction& extension, int16_t selector, SelectorParams* params,
                           const HostServiceTable* table) {
  try {
    intptr_t result = DispatchCommon(extension, selector, params, table);
    // Higher selectors got 0 from DispatchCommon, and that answer is replaced here. Selector 6,
    // for example, passes both bounds, while 3 keeps its first answer and 18 stays 0.
    if (selector >= kSelReserved5 && selector <= kLastSelector) {
      result = DispatchFunction(extension, selector, params);
    }
    return result;
  } catch (...) {
    ReportEscapedFailure();
    // The same 0 stands for no or for a null settings handle, so the host cannot tell a failure
    // from those answers by the result alone.
    return 0;
  }
}
