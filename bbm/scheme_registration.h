// Per-scheme boilerplate. A scheme class declares, in its public part,
//
//   BBM_SCHEME_MEMBERS;   // static Construct and the file name kSchemeFile
//
// and its unit gives name, unique ID and file name once, after the class's code:
//
//   BBM_SCHEME(BBMgr_Skip, "Skip Bad Blocks", 1, "BBMgr_Skip");
//
// which defines Construct, defines kSchemeFile as "..\" followed by the file name (the text the
// registry reports and the file every error of the class names), and registers the scheme.
// A class that forgets BBM_SCHEME_MEMBERS does not compile, so a derived scheme never reports
// its base's file by mistake. (The member is not called kFile so that a unit still holding a
// file-local kFile constant keeps its own, instead of silently meeting its base's member.)
// BBM_SCHEME_DTOR(Class) defines the usual destructor, which prints "Class: dtor\n" on the debug
// console before the members and the bases are destroyed.
//
// A unit that registers a name and ID under another class's constructor (an alias) writes
//
//   BBM_REGISTER_ALIAS(Tag, "Name", id, "FileName", &OtherClass::Construct);
//
// and BBM_REGISTER_SCHEME(Class, "Name", id, "FileName") registers a class that has a
// Construct but no kSchemeFile (test doubles).
//
// The registration runs from a static initialiser; the registry is constant-initialised, so the
// order in which units initialise does not matter, and the library is linked whole so that no
// unit is dropped.
#pragma once

#include <cstdint>

#include "bbm/BadBlockMgr.h"
#include "hw/lm_phapi.h"

namespace bbm {

// Allocates a T from the aligned pool and constructs it from the thirteen values and a mark
// offset of 0. If the constructor raises, the placement delete gives the buffer back and the
// bases already built are destroyed.
template <class T>
BadBlockMgr* ConstructScheme(BadBlockMgr::BB_SCHEME_PARAMS* p) {
  return new (BadBlockMgr::ALIGNED_BUF)
      T(p->numDevBlocks, p->numImgBlocks, p->pagesPerBlock, p->maxBadBlocks, p->mainWords,
        p->spareWords, p->progApi, p->busWidth, p->dieAreaStart, p->dieImgStart, p->dieAreaEnd,
        p->dieImgEnd, p->wholeMaxSize, 0);
}

// Answers one registry query for a scheme unit: true with the item in *out for queries 0 to 3,
// false (and *out untouched) for any other query.
bool AnswerSchemeQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out, const char* name, int id,
                       const char* file, BadBlockMgr::ConstructFn ctor);

// The unique ID carried in a query's void*, and back.
inline void* IdToQueryItem(int id) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}
inline int QueryItemToId(void* item) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(item));
}
// The constructor carried in a query's void*, and back.
inline void* CtorToQueryItem(BadBlockMgr::ConstructFn fn) { return reinterpret_cast<void*>(fn); }
inline BadBlockMgr::ConstructFn QueryItemToCtor(void* item) {
  return reinterpret_cast<BadBlockMgr::ConstructFn>(item);
}

}  // namespace bbm

#define BBM_REGISTER_ALIAS(Tag, Name, Id, FileName, CtorFn)                               \
  namespace {                                                                             \
  namespace bbm_unit_##Tag {                                                              \
    bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {                   \
      return ::bbm::AnswerSchemeQuery(q, out, Name, Id, "..\\" FileName, CtorFn);         \
    }                                                                                     \
    [[maybe_unused]] const int g_registration = BadBlockMgr::AddBBScheme(&QueryBBScheme); \
  }                                                                                       \
  }                                                                                       \
  static_assert((Id) >= 0, "unique IDs are not negative")

#define BBM_REGISTER_SCHEME(Class, Name, Id, FileName)                   \
  BadBlockMgr* Class::Construct(BadBlockMgr::BB_SCHEME_PARAMS* params) { \
    return ::bbm::ConstructScheme<Class>(params);                        \
  }                                                                      \
  BBM_REGISTER_ALIAS(Class, Name, Id, FileName, &Class::Construct)

#define BBM_SCHEME_MEMBERS                                 \
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params); \
  static const char kSchemeFile[]

#define BBM_SCHEME(Class, Name, Id, FileName)        \
  const char Class::kSchemeFile[] = "..\\" FileName; \
  BBM_REGISTER_SCHEME(Class, Name, Id, FileName)

#define BBM_SCHEME_DTOR(Class) \
  Class::~Class() { LM_Phapi::fc_printf(#Class ": dtor\n"); }
