// The database installer's window and the state of its one run: connect to the server,
// select or create the word database, and fill it from the word-list file.
#pragma once

#include "forms.h"
#include "stdctrls.h"

#include <mysql.h>

#include <string>
#include <vector>

class TForm1 : public TForm {
public:
    explicit TForm1(TApplication *owner);

    TMemo *Memo1;
    TGroupBox *GroupBox1;
    TLabel *Label1, *Label2, *Label3;
    TEdit *hostET, *userET, *passwdET;
    TButton *Button1, *Button2;
    TGroupBox *GroupBox2;
    TLabel *Label4, *Label5, *connectOk, *databaseOk;
    TGroupBox *GroupBox3;
    TLabel *Label6, *Label7, *Label8;
    TEdit *gelezenET, *nieuwET, *aanwezigET;

    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void ConnectServer();
    void SelectDatabase();
    void CreateDatabase();
    void LoadWordList();
    std::string TabsToSeparators(const std::string &Line);
};

extern TForm1 *Form1;

// The run: one per start of the program.
extern std::string DbHost, DbUser, DbPassword;
extern bool Connected, DatabaseReady, WordListLoaded;
extern std::string DbName;
extern MYSQL *Conn;
extern int LastStatus;
extern std::string SqlText;

// The word-list file named by the command line (the program's arguments, without its
// name): "tlbank.txt" in the first non-empty argument, else beside the program when it
// runs as tlvuller, else in the current directory.
std::string WordListFile(const std::vector<std::string> &arguments, const std::string &exeName);

// The word-list file, opened read-only and read line by line; anything but a regular file
// is refused as a file without access. A line ends at a line feed; carriage returns are
// dropped; a Ctrl-Z where a line would begin ends the file. Of a line longer than
// longestLine only its start is kept, so memory stays bounded whatever the file holds.
// Failures raise EInOutError with the message the user sees.
class TWordListFile {
public:
    TWordListFile(const std::string &path, size_t longestLine);
    ~TWordListFile();
    TWordListFile(const TWordListFile &) = delete;
    TWordListFile &operator=(const TWordListFile &) = delete;

    // The next line, or false at the end of the file.
    bool ReadLine(std::string &line);

private:
    bool Fill();
    std::string path_;
    size_t longestLine_;
    int fd_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
};
