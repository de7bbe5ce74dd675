#pragma once
// The values this program keeps once per process, and why each is not an object handed to
// whoever needs it. Everything else is owned by one object (the window and its controllers, a
// command's run, a test's fixture) and passed where it is needed.
//
// Set once by start-up (main, or a command's start), before any window, controller or thread
// reads them, and afterwards only on the window's thread:
//
// - The data folder (DataPaths::Init, DataPaths::DataFolder; datapaths.cpp). One run serves one
//   data folder: Set.ini, History.log, Config.ini, Window.ini and Library.db all derive from it,
//   and a second one in the same process would mean two programs' files mixed. Tests choose
//   theirs with DataPaths::Init(a temporary folder) before opening a window.
// - The current configuration (AppConfig::Current, AppConfig::SetCurrent; appconfig.cpp). It is
//   Config.ini as read at start-up: every subsystem reads the same site and maker values, and
//   the site dialog, which rewrites Config.ini, replaces it for all of them at once.
// - The code page (CodePage::Select; codepage.cpp) and the installed translations
//   (Translations::Install; translations.cpp): they follow the configuration and the user's
//   language, and Qt's own translators and text codecs are process-wide already.
// - The owner of message boxes (SetMsgBoxOwner; msgboxex.cpp): the one window they are centred
//   on and modal to.
//
// Kept for every thread, behind their own lock, because the ones who need them cannot be
// handed an object:
//
// - The live page fetches (AbortPageFetches; pagefetcher.cpp). A fetch runs a local event loop,
//   and fetches nest; a termination signal, the close command and a cancelled search end all of
//   them at once without knowing who started which. Window's thread only.
// - The part files open in this process (RemoveLivePartFiles; partfile.cpp), and the settings
//   last written (PublishLastKnownSettings; settingsfile.cpp): read by the emergency end when
//   the window's thread no longer answers, so no object of that thread can be asked.
// - The names of the library's database connections (libraryindex.cpp): Qt SQL keeps its
//   connections in one process-wide registry by name, so each LibraryIndex takes the next number
//   of one counter to get a name no other connection in the process has.
// - The PDF check's service (pdfchecker.cpp): one thread and its check processes serve every
//   download task, so that ten tasks do not start ten children.
// - The PDF library's lock (PdfLibraryLock; pdflibrary.cpp): the library's global tables are
//   shared by the whole process and not safe to use from two threads at once.
