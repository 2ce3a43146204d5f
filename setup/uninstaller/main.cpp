/*
 * Starts the uninstaller, returning UninstallerMain's result as the process exit status.
 */
#include "setup/uninstaller/CMainWindow.h"

int main() {
    return Setup::Uninstaller::UninstallerMain();
}
