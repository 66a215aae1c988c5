#include "rms/rms_extension.h"

// The one object of the RMS function, constant-initialised before any entry call.
RMSExtension gRMSExtension;
