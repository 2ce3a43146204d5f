// The program's executable: everything else lives in the app library, which the tests link too.
#include "app/shell/ProgramMain.h"

int main(int argc, char** argv) {
    return Qvk::ProgramEntry(argc, argv);
}
