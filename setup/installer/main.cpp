/*
 * Starts the installer with the resources compiled into the program.
 */
#include "setup/installer/CMainWindow.h"

int main() {
    return Setup::Installer::InstallerMain(Setup::EmbeddedSetupResources());
}
