// The algorithm class framework: the fixed table of operations the host calls.
//
// TravokAlgorithm is what every algorithm is; FlashAlg adds the flash-device operations,
// AlgImagePaging the operations that take an image window, Alg64 the 64-bit device records, and
// FlashAlg64 joins the three. A default that a concrete algorithm does not replace reports to the
// host that the operation is not supported (error 33). The declaration order below is the slot
// order the host relies on.
#pragma once

#include "hostif/algorithm_types.h"
#include "hostif/device_records.h"
#include "hostif/image_page_info.h"
#include "hostif/prog_api.h"

class TravokAlgorithm {
 public:
  TravokAlgorithm(DEVPARMS* parms, DEVPINS* pins);
  TravokAlgorithm(DEVPARMS* parms, DEVPINS* pins, AlgorithmTypes::ALGO_TYPE_E type,
                  PROG_API_TYPE_E api_type);

  virtual void ProgApiPtrSet(ProgAPI* api);
  virtual int Initialize();
  virtual DEVPARMS* GetDevParms();
  virtual DEVPINS* GetDevPins();
  virtual u32 AlgoTypeGet();
  virtual PROG_API_TYPE_E APITypeGet();
  virtual int PowerUp();
  virtual int PowerDown();

  // Destroys an algorithm the main process created (by its algorithm type).
  static void AlgorithmDestruct(TravokAlgorithm* a);

  ProgAPI* m_prog_api_p = nullptr;
  DEVPARMS* m_dev_parms_p = nullptr;
  DEVPINS* m_dev_pins_p = nullptr;
  u32 m_algo_type = 0;  // ALGO_TYPE_E; bit 31: the object lives in the LM_Phapi aligned buffer
  PROG_API_TYPE_E m_api_type = PROG_API_TYPE_DEFAULT;
  u32 m_host_info[8] = {};

 protected:
  // Algorithms are destroyed through AlgorithmDestruct, never through this view.
  ~TravokAlgorithm() = default;
  FlashProgAPI* HostApi() const;
};

class FlashAlg : public TravokAlgorithm {
 public:
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors);

  void ProgApiPtrSet(ProgAPI* api) override;
  int Initialize() override;
  int PowerUp() override;
  int PowerDown() override;

  virtual int IDCheck();
  virtual int BlankCheck();
  virtual int Erase();
  virtual int Program();
  virtual int Protect();
  virtual int Verify();
  virtual DEVSECTORS* GetDevSectors();
  virtual u32 GetNumSectors();
  virtual int Read();
  virtual int Function1(void*, int);
  virtual int Function2(void*, int);
  virtual int Function3(void*, int);
  virtual int Op1(void*, int);
  virtual int Op2(void*, int);
  virtual int Op3(void*, int);
  virtual int EraseBlock(int);
  virtual int ProgramBlock(int);
  virtual int ProtectBlock(int);

  FlashProgAPI* m_flash_api_p = nullptr;
  DEVSECTORS* m_dev_sectors_p = nullptr;

 protected:
  ~FlashAlg() = default;
  // Raises error 33 (operation not supported) toward the host.
  int NotSupported(int line, int result_if_returned);
};

class AlgImagePaging {
 public:
  virtual ~AlgImagePaging() = default;
  virtual int Program(ImagePageInfo& info) = 0;
  virtual int Verify(ImagePageInfo& info) = 0;
  virtual int VerifySecProt() = 0;
  virtual int Read(ImagePageInfo& info) = 0;
  virtual bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out);
};

class Alg64 {
 public:
  Alg64(DEVSECTORGROUPS* groups, DEVPARMS_64* parms64)
      : m_dev_sector_groups_p(groups), m_dev_parms64_p(parms64) {}
  virtual DEVSECTORGROUPS* GetDevSectorGroups() { return m_dev_sector_groups_p; }
  virtual DEVPARMS_64* GetDevParms64() { return m_dev_parms64_p; }
  virtual ~Alg64() = default;

  DEVSECTORGROUPS* m_dev_sector_groups_p = nullptr;
  DEVPARMS_64* m_dev_parms64_p = nullptr;
};

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
 public:
  FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, DEVSECTORGROUPS* groups,
             DEVPARMS_64* parms64)
      : FlashAlg(parms, pins, sectors), Alg64(groups, parms64) {}
  ~FlashAlg64() override = default;

  // The image-window operations; the plain ones are FlashAlg's.
  using FlashAlg::Program;
  using FlashAlg::Read;
  using FlashAlg::Verify;
  int Program(ImagePageInfo& info) override;
  int Verify(ImagePageInfo& info) override;
  int VerifySecProt() override;
  int Read(ImagePageInfo& info) override;
  virtual int ReadSecProt();

  int PowerUp() override;
  int PowerDown() override;
  int IDCheck() override;
  int BlankCheck() override;
  int Erase() override;
  int Protect() override;
  int Function1(void*, int) override;
  int Function2(void*, int) override;
  int Function3(void*, int) override;
  int Op1(void*, int) override;
  int Op2(void*, int) override;
  int Op3(void*, int) override;
  int EraseBlock(int) override;
  int ProgramBlock(int) override;
  int ProtectBlock(int) override;
};
