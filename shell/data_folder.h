#pragma once

#include <QString>

#include "shell/private_folder.h"

namespace orvanta {

// The user's own folder for what the program keeps while it runs (the working copy, the
// instance lock): on Windows the local application data folder + "\\Orvanta", elsewhere the XDG
// data folder of the application, made and checked as private. Throws ShellError naming what is
// wrong with it.
QString PrivateDataFolder();

// The same folder, with a handle on it for reaching its files while the program runs.
PrivateFolder OpenPrivateDataFolder();

}  // namespace orvanta
