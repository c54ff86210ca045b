// The one options record of the run, with its defaults unset until the
// parser fills it.
#include "base/options.h"

options global;
extension_options extension;
