#pragma once
// kivo-say --chapters -o DIR/: a book's speech as one file per chapter, "01 Заглавие.opus"...,
// and a playlist of them, "Заглавие на книгата.m3u". The run's engines take the chapters one
// by one, each rendering and encoding its chapter's file, so chapters are made side by side.

#include <string>

#include "app/kivo-say/progress.h"
#include "documents/book_text.h"
#include "engine/speech_engine.h"
#include "engine/speech_file.h"

// A title as a name every file system takes: no '/', '\', ':', '*', '?', '"', '<', '>', '|'
// or control characters, no leading or trailing spaces or trailing dots, at most 100 bytes.
std::string safe_file_name(const std::string& title);

// The chapter files' names, in order, for a book of count chapters.
std::string chapter_file_name(std::size_t number, std::size_t count, const std::string& title,
                              AudioFormat format);

struct ChapterRun {
    std::string folder;  // ends with '/'
    AudioOptions audio;  // the format, the quality and the book's author
    int workers = 1;
    Progress* progress = nullptr;
};

// Writes the files into folder (made when missing); true, or false with the reason in error
// and none of this run's files left. Each chapter's paragraphs are let go once its speech text
// is made, so a book is not held twice; the titles stay.
bool write_chapter_files(SpeechEngine& engine, BookText& book, const ChapterRun& run,
                         std::string& error);
