// The word table on the private server and the search in the finder's main window, for
// the tests of the search and of the connection it opens.
#pragma once

#include "finder.h"
#include "testdb.h"
#include "worddb.h"

#include <QTabBar>
#include <QTest>

#include <string>
#include <vector>

namespace wordsearch {

using Words = std::vector<std::string>;

// A fresh database tl whose word table holds exactly these words.
inline void MakeWordDatabase(testdb::Connection &db, const Words &words)
{
    db.CreateDatabase("tl");
    db.Execute("USE tl");
    db.Execute(CreateWordTableStatement);
    for (const auto &word : words)
        db.Execute("INSERT INTO tlbank VALUES (" + db.Quote(word) + ", " + std::to_string(word.size())
                   + ", NULL, NULL, NULL, 0, 0)");
}

// The count box and the ten boxes; "." in letters is an empty box.
inline void Enter(const std::string &count, const std::string &letters)
{
    HoofdVenster->AantalLetters->SetText(count);
    for (size_t k = 0; k < 10; ++k) {
        const bool given = k < letters.size() && letters[k] != '.';
        HoofdVenster->Letter[k]->SetText(given ? letters.substr(k, 1) : "");
    }
}

// The input group again, through its tab, as the user returns after a search.
inline void BackToInput()
{
    QTabBar *bar = HoofdVenster->HoofdTab->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
}

inline void ClickSearch()
{
    ui::Click(HoofdVenster->ZoekKnop);
}

inline Words Listed()
{
    Words words;
    TStrings *items = HoofdVenster->Gevonden->Items();
    for (int i = 0; i < items->Count(); ++i)
        words.push_back(items->Strings(i));
    return words;
}

// The tab "&Uitvoer" selected and its group shown in place of the input.
inline bool OutputShown()
{
    return HoofdVenster->HoofdTab->TabIndex() == 1 && !HoofdVenster->GroupBox1->Visible()
           && HoofdVenster->GroupBox2->Visible();
}

} // namespace wordsearch
