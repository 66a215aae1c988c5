// The settings dialog of a computed function: one flow for both functions, with what differs
// between them given as data.
#pragma once

#include <cstdint>

#include "abi/types.h"
#include "dialogs/item_procs.h"
#include "framework/extension_base.h"

struct SettingsDialogTraits {
  const TessaryExtensionBase& extension;
  int16_t settingsDialogID;
  int16_t windowDialogID;
  int16_t labelItem;
  int16_t rateItem;
  int16_t stringItem;  // 0: none
  // The output-kind radio buttons and the output-kind setting.
  bool hasOutputKind;
  // Whether the resource bracket opens before the sample intervals are looked up, rather than
  // just before the dialog is loaded.
  bool bracketBeforeIntervals;
  SettingsViewer viewer;
  int16_t* (*outputKind)(Handle settings);  // when hasOutputKind
  UserItemProcPtr labelProc;
  UserItemProcPtr rateProc;
  UserItemProcPtr stringProc;  // when stringItem is set
};

// Runs the dialog for channel; true when the user confirmed and the messages were sent.
bool RunSettingsDialog(const SettingsDialogTraits& traits, int16_t channel, Handle settings);
