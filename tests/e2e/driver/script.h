#pragma once
// Runs a journey written as a script, one command per line; stops at the first step that does
// not go as expected and says which line and why.
//
//   timeout SECONDS              how long each later wait may take (default 30)
//   start PROGRAM [ARGUMENTS]    start a program (Windows path)
//   window CAPTION               wait for its top-level window; later commands act on it
//   launchedwindow CAPTION       wait for the top-level window of a program that the started
//                                program launched; later commands act on it
//   expectlaunchedexit CODE      the launched program ends with CODE
//   checklayout LAYOUT           every control of a designed layout at its place, with its text
//                                (splitter, ombrix)
//   settext CONTROL TEXT         put TEXT into a control (designed name or numeric ID)
//   expecttext CONTROL TEXT      the control holds exactly TEXT
//   click CONTROL                press a button
//   expectbox TITLE ICON TEXT    the next message box reads so (icon: exclamation, stop,
//                                information, question, none); press its OK
//   choosefile PATH              the next file dialog: type PATH, press its OK
//   cancelfile                   the next file dialog: press its Cancel
//   choosefiles NAME...          the next open dialog: choose these files of its current folder
//   expectrows LIST N            the list view holds N rows
//   expectrow LIST ROW CHECK TEXT [SUBITEM...]
//                                row ROW (from 1) is checked or unchecked and reads so
//   selectrow LIST ROW           select row ROW (from 1) as a click on it does
//   clickrow LIST ROW            click with the mouse on the text of row ROW (from 1) and wait
//                                until the row is selected
//   enter CONTROL                press Enter in a text box
//   expectstatus BAR TEXT        the status bar's first panel reads exactly TEXT
//   screenshot FILE.bmp          save a picture of the window
//   close                        close the window as its close box does
//   expectexit CODE              the program ends with CODE
//   removefile PATH              delete a file, as the user might between two steps
//   pause MILLISECONDS           let a playing movie run on before the next step
//
// Words are separated by blanks; "double quotes" keep blanks inside a word; # starts a comment.

#include <string>
#include <vector>

namespace e2e {

std::vector<std::wstring> SplitWords(const std::wstring& line);

// Runs the script's lines; returns 0 when every step passed.
int RunScript(const std::vector<std::wstring>& lines);

}  // namespace e2e
