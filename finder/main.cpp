/*
 * Creates the application object, then runs the whole program through ProgramMain.
 */
#include "forms.h"
#include "tavlo.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    return ProgramMain();
}
