/*
 * StartUp creates every window, HoofdVenster first, without entering the event loop, so the
 * benchmark can drive them. ProgramMain adds the loop, then destroys the forms and closes the
 * database.
 */
#include "tavlo.h"

#include "addtodb.h"
#include "assets.h"
#include "foto.h"
#include "info.h"
#include "tlhoofd.h"
#include "tlopties.h"

void StartUp()
{
    Application->Initialize();
    Application->Title = "Tavlo";
    Application->SetIcon(ProgramIconBitmap());
    Application->CreateForm(HoofdVenster);
    Application->CreateForm(StartFoto);
    Application->CreateForm(AboutBox);
    Application->CreateForm(optiesForm);
    Application->CreateForm(add2db);
}

int ProgramMain()
{
    StartUp();
    Application->Run();
    Application->DestroyForms();
    CloseDatabase();
    return 0;
}
