/*
 * Keeps the table of scheme query functions and builds the scheme that a host parameter selects.
 * Units add their query function during static initialisation; later a lookup asks each entry for
 * its ID, and the chosen entry hands over its name and constructor. Every item travels through the
 * same void* slot, so the small query helpers here convert it back to its real type. The
 * BadBlockMgr statics at the end forward to the one shared table or to a query function the caller
 * already holds.
 */
#include "bbm/scheme_registry.h"

#include <string>

#include "bbm/scheme_registration.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm {

// constinit makes the compiler reject any change that would need run-time construction, which
// could otherwise wipe out entries added earlier by other units' initialisers.
constinit SchemeRegistry g_scheme_registry{};

namespace {

// Raises a host error through `api`, or LM_Phapi's host when the caller has none.
[[noreturn]] void RaiseVia(FlashProgAPI* api, u32 error, u32 line, const char* text) {
  // If ErrorRaise returns, control falls through to ExcErrorMsg, so a host that does not throw
  // here still gets no ordinary return to the caller.
  if (api) api->ErrorRaise(error, line, kBadBlockMgrFile, text);
  ExcErrorMsg(error, line, kBadBlockMgrFile, text);
}

// The three helpers write their result only when the query is answered. An answered query may
// still carry null, so callers that need a real name or constructor test for that separately.
bool QueryName(BadBlockMgr::QueryFn fn, const char** name) {
  void* item = nullptr;
  if (!fn(BadBlockMgr::BB_QUERY_NAME, &item)) return false;
  *name = static_cast<const char*>(item);
  return true;
}

bool QueryId(BadBlockMgr::QueryFn fn, int* id) {
  void* item = nullptr;
  if (!fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &item)) return false;
  *id = QueryItemToId(item);
  return true;
}

bool QueryCtor(BadBlockMgr::QueryFn fn, BadBlockMgr::ConstructFn* ctor) {
  void* item = nullptr;
  if (!fn(BadBlockMgr::BB_QUERY_CONSTRUCT, &item)) return false;
  *ctor = QueryItemToCtor(item);
  return true;
}

}  // namespace

// Writer side of the void* convention: the ID and constructor conversions must stay the inverse of
// those in QueryId and QueryCtor. The const_casts only fit the text into void*; readers cast it
// back to const char*.
bool AnswerSchemeQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out, const char* name, int id,
                       const char* file, BadBlockMgr::ConstructFn ctor) {
  switch (q) {
    case BadBlockMgr::BB_QUERY_NAME:
      *out = const_cast<char*>(name);
      return true;
    case BadBlockMgr::BB_QUERY_UNIQUE_ID:
      *out = IdToQueryItem(id);
      return true;
    case BadBlockMgr::BB_QUERY_FILE_NAME:
      *out = const_cast<char*>(file);
      return true;
    case BadBlockMgr::BB_QUERY_CONSTRUCT:
      *out = CtorToQueryItem(ctor);
      return true;
    default:
      return false;
  }
}

int SchemeRegistry::Add(QueryFn fn) {
  // Registration runs before main code can handle an error, so a full table is reported by return
  // value and debug line, leaving the existing entries intact.
  if (m_count >= kCapacity) {
    LM_Phapi::fc_printf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n",
                        m_count);
    return -1;
  }
  m_entries[m_count++] = fn;
  return m_count;
}

int SchemeRegistry::List(FlashProgAPI* api,
                         const std::function<void(const std::string&)>& sink) const {
  std::string text = "Registered Bad Blocking schemes are:\n";
  for (int i = 0; i < m_count; ++i) {
    QueryFn fn = m_entries[i];
    if (!fn) RaiseVia(api, 32, __LINE__, "assert failed: fpQuery!=NULL");
    const char* name = nullptr;
    int id = 0;
    void* file = nullptr;
    BadBlockMgr::ConstructFn ctor = nullptr;
    // The && chain stops at the first unanswered query. Such a scheme gets an error line in the
    // listing, and the loop goes on with the next one.
    if (QueryName(fn, &name) && QueryId(fn, &id) && fn(BadBlockMgr::BB_QUERY_FILE_NAME, &file) &&
        QueryCtor(fn, &ctor)) {
      text += hostif::Format("    %-30s\tID=0x%2X  FileName=%-20s\n", name ? name : "(null)", id,
                             file ? static_cast<const char*>(file) : "(null)");
    } else {
      text += "Error querying BadBlocking Scheme\n";
    }
    // Tested after a complete line is added, so a piece can exceed 1024 characters but never
    // splits a line.
    if (text.size() >= kListingFlush) {
      sink(text);
      text.clear();
    }
  }
  if (!text.empty()) sink(text);
  return m_count;
}

SchemeRegistry::QueryFn SchemeRegistry::Find(int id) const {
  for (int i = 0; i < m_count; ++i) {
    int got = 0;
    // Null or unresponsive entries are passed over. If two units register the same ID, the earlier
    // one wins.
    if (m_entries[i] && QueryId(m_entries[i], &got) && got == id) return m_entries[i];
  }
  return nullptr;
}

// Each step raises on failure, so a later step can rely on the earlier ones: host, parameter,
// query function, name, constructor.
BadBlockMgr* SchemeRegistry::Construct(BadBlockMgr::BB_SCHEME_PARAMS* params,
                                       const char* paramName) const {
  FlashProgAPI* api = params ? params->progApi : nullptr;
  // Null params and params without a host both end here. The error must go through LM_Phapi's host
  // because the caller supplied none.
  if (!api) RaiseVia(LM_Phapi::m_flashapi_p, 32, __LINE__, "assert failed: pParams != NULL");
  const char* param = paramName ? paramName : BadBlockMgr::m_spec_func_BB_type;

  u32 id = 0;
  if (!api->ParamValueGet(param, &id))
    RaiseVia(api, 553, __LINE__, hostif::Format("Missing parameter: %s", param).c_str());

  // A parameter value above 0x7FFFFFFF turns negative in this cast and cannot match a unit
  // registered through the macros, which refuse negative IDs.
  QueryFn fn = Find(static_cast<int>(id));
  if (!fn) {
    const std::string head = std::string("Unsupported ") + param;
    RaiseVia(api, 553, __LINE__, hostif::Format("%s ID=0x%2X", head.c_str(), id).c_str());
  }

  const char* name = nullptr;
  if (!QueryName(fn, &name) || !name)
    RaiseVia(api, 553, __LINE__, "Error querying BadBlocking Scheme");
  // Logged before the constructor runs, so the log already names the scheme if construction
  // raises.
  api->LogWrite((std::string("Bad blocking scheme = ") + name).c_str());

  BadBlockMgr::ConstructFn ctor = nullptr;
  if (!QueryCtor(fn, &ctor) || !ctor)
    RaiseVia(api, 553, __LINE__, "Error constructing BadBlocking Scheme");
  return ctor(params);
}

void PrintListingPiece(const std::string& piece) { LM_Phapi::fc_puts(piece.c_str()); }

}  // namespace bbm

// ---- BadBlockMgr's registry statics ---------------------------------------------------------

int BadBlockMgr::AddBBScheme(QueryFn fn) { return bbm::g_scheme_registry.Add(fn); }

int BadBlockMgr::GetAllBBSchemes() {
  return bbm::g_scheme_registry.List(LM_Phapi::m_flashapi_p, bbm::PrintListingPiece);
}

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, const char* paramName) {
  return bbm::g_scheme_registry.Construct(params, paramName);
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, QueryFn* out) {
  *out = bbm::g_scheme_registry.Find(id);
  return *out != nullptr;
}

// Clearing the output first means a null function or an unanswered query leaves null there, not an
// old pointer.
bool BadBlockMgr::BBSchemeGetName(QueryFn fn, const char** out) {
  *out = nullptr;
  return fn && bbm::QueryName(fn, out) && *out != nullptr;
}

// Unlike Construct, this reports a missing function or constructor by returning false, without
// raising an error itself, and leaves *out as it was.
bool BadBlockMgr::BBSchemeContruct(QueryFn fn, BB_SCHEME_PARAMS* params, BadBlockMgr** out) {
  BadBlockMgr::ConstructFn ctor = nullptr;
  if (!fn || !bbm::QueryCtor(fn, &ctor)) return false;
  if (!ctor) return false;
  *out = ctor(params);
  return true;
}
