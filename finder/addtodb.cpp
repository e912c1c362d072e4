/*
 * The add-word window's behaviour. Typing keeps the length field equal to the word's byte count.
 * "Voeg toe" connects through the main window if needed, sends one insert through the main
 * window's SendStatement and then clears both fields. Closing the window or pressing "Afsluiten"
 * re-enables the main window and only hides this form, so add2db stays usable for the next
 * opening.
 */
#include "addtodb.h"

#include "tlhoofd.h"
#include "worddb.h"

#include <cstdlib>

Tadd2db *add2db = nullptr;

std::string MaintenanceWord()
{
    const char *word = std::getenv("TAVLO_MAINTENANCE_WORD");
    return word && *word ? word : "vorxa";
}

Tadd2db::Tadd2db(TApplication *) : TForm("add2db")
{
    SetCaption("Toevoegen in database");
    SetBorderIcons(biSystemMenu);
    SetOuterSize(278, 216);
    SetPosition(poMainFormCenter);

    GroupBox1 = new TGroupBox(this, "GroupBox1", "Gegevens", {8, 8, 249, 129});
    addWoordLb = new TLabel(GroupBox1, "addWoordLb", "&Woord:", {24, 24, 35, 13});
    addLengteLb = new TLabel(GroupBox1, "addLengteLb", "&Lengte:", {24, 52, 36, 13});
    addWoordEb = new TEdit(GroupBox1, "addWoordEb", "", {96, 16, 121, 21});
    // Since the length field follows the byte count, the stored length is never more than 10.
    addWoordEb->SetMaxLength(10);
    addLengteEb = new TEdit(GroupBox1, "addLengteEb", "", {96, 48, 121, 21});
    addLengteEb->SetReadOnly(true);
    VoegToeBt = new TButton(GroupBox1, "VoegToeBt", "&Voeg toe", {152, 96, 75, 25});
    AfsluitenBt = new TButton(this, "AfsluitenBt", "&Afsluiten", {184, 152, 75, 25});

    addWoordEb->OnChange = [this](TObject *s) { addWoordEbChange(s); };
    VoegToeBt->OnClick = [this](TObject *s) { VoegToeBtClick(s); };
    AfsluitenBt->OnClick = [this](TObject *s) { AfsluitenBtClick(s); };
    OnClose = [this](TObject *s, TCloseAction &action) { FormClose(s, action); };
}

void Tadd2db::AfsluitenBtClick(TObject *)
{
    HoofdVenster->SetEnabled(true);
    Hide();
}

void Tadd2db::addWoordEbChange(TObject *)
{
    // Single-byte texts: the byte count is the character count.
    addLengteEb->SetText(IntToStr(static_cast<int>(addWoordEb->Text().size())));
}

void Tadd2db::VoegToeBtClick(TObject *)
{
    // ConnectDatabase may leave Connected false, and the check below then skips the insert.
    if (!Connected)
        HoofdVenster->ConnectDatabase();
    const std::string word = addWoordEb->Text();
    const std::string length = addLengteEb->Text();
    // Without a connection no row can be added; the user sees the connection's message only.
    if (Connected) {
        // Added or refused (a word already present), the user is not told; only a server
        // that cannot be reached is reported.
        HoofdVenster->SendStatement(
            [&](MYSQL *conn) {
                // Seven values for the seven columns of the word table, all quoted. The session's
                // lenient mode converts the text length and 'null' into the int columns. For
                // example, appel gives ('appel','5','null','null','null','null','null'). The
                // statement is built inside the lambda because its escaping depends on the
                // connection it is sent on.
                return "insert into tlbank values ('" + EscapeString(conn, word) + "','" + EscapeString(conn, length)
                       + "','null','null','null','null','null');";
            },
            nullptr);
    }
    // The fields are cleared whether or not the insert was sent.
    addWoordEb->SetText("");
    addLengteEb->SetText("");
    addWoordEb->SetFocus();
}

// This is the same as Afsluiten; the close action is left as it is.
void Tadd2db::FormClose(TObject *, TCloseAction &)
{
    HoofdVenster->SetEnabled(true);
    Hide();
}
