// Construction and destruction of the indicator function classes, out of
// line so that their tables and set-up code are compiled once here and a
// module build compiles only what its own class calls.
#include "formula/userformula.h"

// averages.h
XAverage::XAverage() { FUN_INIT }
// A destructor body runs before the members are destroyed, so ClearFormulaData is called while the
// object's own series and inner functions still exist. The other destructors with this body rely
// on the same order.
XAverage::~XAverage() { ClearFormulaData(); }
EMA::EMA() { FUN_INIT }
EMA::~EMA() { ClearFormulaData(); }
// The members are already constructed when this body runs, so Price exists when it is handed to
// the inner sum. From then on summationfc1 takes its input from Price, which is why the MA methods
// store the value in Price before calling it.
MA::MA() {
  FUN_INIT
  summationfc1.ReadOwnerSeries(Price);
}
MA::~MA() { ClearFormulaData(); }
SMA::SMA() { FUN_INIT }
SMA::~SMA() { ClearFormulaData(); }
Cum::Cum() { FUN_INIT }
Cum::~Cum() { ClearFormulaData(); }

// directional.h
DirMovement::DirMovement() { FUN_INIT }
DirMovement::~DirMovement() { ClearFormulaData(); }
Inflexion::Inflexion() { FUN_INIT }
Inflexion::~Inflexion() { ClearFormulaData(); }
AdaptiveMovAvg::AdaptiveMovAvg() { FUN_INIT }
AdaptiveMovAvg::~AdaptiveMovAvg() { ClearFormulaData(); }
AmaFun::AmaFun() { FUN_INIT }
AmaFun::~AmaFun() { ClearFormulaData(); }

// dispersion.h
VariancePS::VariancePS() { FUN_INIT }
VariancePS::~VariancePS() { ClearFormulaData(); }
StandardDev::StandardDev() { FUN_INIT }
StandardDev::~StandardDev() { ClearFormulaData(); }
CrossOver::CrossOver() { FUN_INIT }
CrossOver::~CrossOver() { ClearFormulaData(); }
CrossUnder::CrossUnder() { FUN_INIT }
CrossUnder::~CrossUnder() { ClearFormulaData(); }
// Its destructor is defaulted further down and does not call ClearFormulaData, unlike those of its
// neighbours.
Between::Between() { FUN_INIT }
ParabolicSAR::ParabolicSAR() { FUN_INIT }
ParabolicSAR::~ParabolicSAR() { ClearFormulaData(); }
Between::~Between() = default;

// extremes.h
Highest::Highest() { FUN_INIT }
Highest::~Highest() { ClearFormulaData(); }
Lowest::Lowest() { FUN_INIT }
Lowest::~Lowest() { ClearFormulaData(); }
Extremes::Extremes() { FUN_INIT }
Extremes::~Extremes() { ClearFormulaData(); }
HighestFC::HighestFC() { FUN_INIT }
HighestFC::~HighestFC() { ClearFormulaData(); }
LowestFC::LowestFC() { FUN_INIT }
LowestFC::~LowestFC() { ClearFormulaData(); }
Max::Max() { FUN_INIT }
Min::Min() { FUN_INIT }
PercentR::PercentR() { FUN_INIT }
PercentR::~PercentR() { ClearFormulaData(); }
TrueHigh::TrueHigh() { FUN_INIT }
TrueLow::TrueLow() { FUN_INIT }
TrueRange::TrueRange() { FUN_INIT }
TrueRange::~TrueRange() { ClearFormulaData(); }
// These four destructors have nothing of their own to do, but they are still defined here and not
// in the header, so that the member clean-up is compiled in this unit too.
Max::~Max() = default;
Min::~Min() = default;
TrueHigh::~TrueHigh() = default;
TrueLow::~TrueLow() = default;

// sums.h
Summation::Summation() { FUN_INIT }
Summation::~Summation() { ClearFormulaData(); }
// Same link as in MA: the inner sum reads Average's Price instead of storing the value a second
// time. Without it, Summation would take the path that stores into its own m_input.
Average::Average() {
  FUN_INIT
  summation.ReadOwnerSeries(Price);
}
Average::~Average() { ClearFormulaData(); }
SummationFC::SummationFC() { FUN_INIT }
SummationFC::~SummationFC() { ClearFormulaData(); }
// Ties the sum to Price, so SummationFC::Calculate skips its own quick step for this object;
// AverageFC calls StepRunning on it directly with Price.
AverageFC::AverageFC() {
  FUN_INIT
  summationfc.ReadOwnerSeries(Price);
}
AverageFC::~AverageFC() { ClearFormulaData(); }

// generated_functions.h
REF::REF() { FUN_INIT }
REF::~REF() { ClearFormulaData(); }
SUM::SUM() { FUN_INIT }
SUM::~SUM() { ClearFormulaData(); }
HHV::HHV() { FUN_INIT }
HHV::~HHV() { ClearFormulaData(); }
LLV::LLV() { FUN_INIT }
LLV::~LLV() { ClearFormulaData(); }
EVERY::EVERY() { FUN_INIT }
EVERY::~EVERY() { ClearFormulaData(); }
BARSLAST::BARSLAST() { FUN_INIT }
BARSLAST::~BARSLAST() { ClearFormulaData(); }
BARSLASTCOUNT::BARSLASTCOUNT() { FUN_INIT }
BARSLASTCOUNT::~BARSLASTCOUNT() { ClearFormulaData(); }
TrmaFun::TrmaFun() { FUN_INIT }
TrmaFun::~TrmaFun() { ClearFormulaData(); }
TsmaFun::TsmaFun() { FUN_INIT }
TsmaFun::~TsmaFun() { ClearFormulaData(); }

// The classes whose head is FN_CLASS_HEAD.
#define FN_CLASS_LIFETIME(Class) \
  Class::Class() { FUN_INIT }    \
  Class::~Class() { ClearFormulaData(); }
// Each use expands to a constructor and a destructor, so a class listed here must declare both and
// define neither elsewhere. A class whose constructor needs more than FUN_INIT, such as a link
// between a sum and its owner's series, has to be written out in full like MA above.
FN_CLASS_LIFETIME(KdjFun)
FN_CLASS_LIFETIME(KdFun)
FN_CLASS_LIFETIME(RsiFun)
FN_CLASS_LIFETIME(RsiCalFun)
FN_CLASS_LIFETIME(CciFun)
FN_CLASS_LIFETIME(WrFun)
FN_CLASS_LIFETIME(SarFun)
FN_CLASS_LIFETIME(AtrFun)
FN_CLASS_LIFETIME(SiFun)
FN_CLASS_LIFETIME(MvFun)
FN_CLASS_LIFETIME(VolFun)
FN_CLASS_LIFETIME(ObvFun)
FN_CLASS_LIFETIME(OpiFun)
FN_CLASS_LIFETIME(MacdFun)
FN_CLASS_LIFETIME(MaFun)
FN_CLASS_LIFETIME(EmaFun)
FN_CLASS_LIFETIME(PubuFun)
FN_CLASS_LIFETIME(BollFun)
FN_CLASS_LIFETIME(TrixFun)
FN_CLASS_LIFETIME(HclFun)
FN_CLASS_LIFETIME(DmaFun)
FN_CLASS_LIFETIME(DdiFun)
FN_CLASS_LIFETIME(BiasFun)
FN_CLASS_LIFETIME(MtmFun)
FN_CLASS_LIFETIME(TurnUp)
FN_CLASS_LIFETIME(TurnDown)

#undef FN_CLASS_LIFETIME
