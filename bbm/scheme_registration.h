// Per-scheme boilerplate: each scheme unit supplies its Construct, its query function and its
// static registration with one line after the class's code:
//
//   BBM_REGISTER_SCHEME(BBMgr_Skip, "Skip Bad Blocks", 1, "BBMgr_Skip");
//
// The class declares `static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);` and a
// constructor taking BBM_CTOR_PARAMS; the file name is given without the leading "..\".
//
// A unit that registers a name and ID under another class's constructor (an alias) writes
//
//   BBM_REGISTER_ALIAS(Tag, "Name", id, "FileName", &OtherClass::Construct);
//
// The registration runs from a static initialiser; the registry is constant-initialised, so the
// order in which units initialise does not matter, and the library is linked whole so that no
// unit is dropped.
#pragma once

#include <cstdint>

#include "bbm/BadBlockMgr.h"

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

#define BBM_REGISTER_ALIAS(Tag, Name, Id, FileName, CtorFn)                                  \
  namespace {                                                                                \
  namespace bbm_unit_##Tag {                                                                 \
  bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {                        \
    return ::bbm::AnswerSchemeQuery(q, out, Name, Id, "..\\" FileName, CtorFn);              \
  }                                                                                          \
  [[maybe_unused]] const int g_registration = BadBlockMgr::AddBBScheme(&QueryBBScheme);      \
  }                                                                                          \
  }                                                                                          \
  static_assert((Id) >= 0, "unique IDs are not negative")

#define BBM_REGISTER_SCHEME(Class, Name, Id, FileName)                                       \
  BadBlockMgr* Class::Construct(BadBlockMgr::BB_SCHEME_PARAMS* params) {                     \
    return ::bbm::ConstructScheme<Class>(params);                                            \
  }                                                                                          \
  BBM_REGISTER_ALIAS(Class, Name, Id, FileName, &Class::Construct)
