#include "estimator/load_estimate.h"

#include <initializer_list>

namespace brisalven {

namespace {

// Each Single operation of the model has a fixed number, the offset of the place an overflow
// reports; the segment is the dialogue step. The manual page lists them under DIAGNOSTICS.
enum Operation : std::uint16_t {
    DoorProduct = 0x01,
    ShadingProduct = 0x02,
    SunSum = 0x03,  // 0x03 to 0x09, the seven additions
    SingleGlassProduct = 0x0A,
    DoubleGlassProduct = 0x0B,
    ConductionSum = 0x0C,
    ConstructionProduct = 0x0D,
    WallSum = 0x0E,         // 0x0E and 0x0F
    CeilingProduct = 0x10,  // 0x10 to 0x14, one per ceiling kind in order
    CeilingSum = 0x15,      // 0x15 to 0x18
    FloorProduct = 0x19,
    StructureSum = 0x1A,  // 0x1A to 0x1E
    PeopleProduct = 0x1F,
    ElectricalProduct = 0x20,
    TotalSum = 0x21,  // 0x21 and 0x22
    TonnageQuotient = 0x23,
};

// Sums strictly from left to right, each partial sum rounded; the additions are numbered from
// `firstOperation` on.
Single sumLeftToRight(std::initializer_list<Single> terms, std::uint16_t step,
                      std::uint16_t firstOperation) {
    auto term = terms.begin();
    Single sum = *term++;
    for (std::uint16_t operation = firstOperation; term != terms.end(); ++term, ++operation) {
        sum = add(sum, *term, {step, operation});
    }
    return sum;
}

// A menu answer selects a column only when it equals an offered value exactly.
template <std::size_t Columns>
bool selectFactor(Single choice, const std::array<std::int32_t, Columns>& row, Single& factor) {
    for (std::size_t column = 0; column < Columns; ++column) {
        if (compare(choice, Single::fromInteger(static_cast<std::int32_t>(column + 1))) == 0) {
            factor = Single::fromInteger(row[column]);
            return true;
        }
    }
    return false;
}

}  // namespace

void computeDoorGain(LoadEstimate& e, std::uint16_t step) {
    e.doorGain = multiply(e.doorWidth, DoorFactor, {step, DoorProduct});
}

void applyShading(LoadEstimate& e, Orientation o, std::uint16_t step) {
    const std::size_t i = indexOf(o);
    selectFactor(e.shadingChoice, ShadingFactors[i], e.sunFactor[i]);
    e.sunGain[i] = multiply(e.sunArea[i], e.sunFactor[i], {step, ShadingProduct});
}

void computeSunTotal(LoadEstimate& e, std::uint16_t step) {
    using enum Orientation;
    e.sunGain[indexOf(N)] = e.sunArea[indexOf(N)];
    const auto& g = e.sunGain;
    e.sunTotal = sumLeftToRight({g[indexOf(NE)], g[indexOf(E)], g[indexOf(SE)], g[indexOf(S)],
                                 g[indexOf(SW)], g[indexOf(W)], g[indexOf(NW)], g[indexOf(N)]},
                                step, SunSum);
}

void computeConduction(LoadEstimate& e, std::uint16_t step) {
    e.singleGlassGain = multiply(e.singleGlassArea, SingleGlassFactor, {step, SingleGlassProduct});
    e.doubleGlassGain = multiply(e.doubleGlassArea, DoubleGlassFactor, {step, DoubleGlassProduct});
    e.conductionTotal = add(e.singleGlassGain, e.doubleGlassGain, {step, ConductionSum});
}

void applyConstruction(LoadEstimate& e, WallExposure exposure, std::uint16_t step) {
    const std::size_t i = indexOf(exposure);
    selectFactor(e.constructionChoice, WallFactors[i], e.wallFactor[i]);
    e.wallGain[i] = multiply(e.wallFactor[i], e.wallLength[i], {step, ConstructionProduct});
}

void computeWallTotal(LoadEstimate& e, std::uint16_t step) {
    using enum WallExposure;
    const auto& g = e.wallGain;
    e.wallTotal = sumLeftToRight(
        {g[indexOf(NorthOutside)], g[indexOf(OtherOutside)], g[indexOf(Inside)]}, step, WallSum);
}

void computeCeiling(LoadEstimate& e, std::uint16_t step) {
    for (std::size_t i = 0; i < CeilingKindCount; ++i) {
        const ErrorPlace place{step, static_cast<std::uint16_t>(CeilingProduct + i)};
        if (static_cast<CeilingKind>(i) == CeilingKind::InsulatedNoSpace) {
            e.ceilingGain[i] = scaleByPowerOfTwo(e.ceilingArea[i], 3, place);  // times 8, exact
        } else {
            e.ceilingGain[i] =
                multiply(e.ceilingArea[i], Single::fromInteger(CeilingFactors[i]), place);
        }
    }
    const auto& g = e.ceilingGain;
    e.ceilingTotal = sumLeftToRight({g[0], g[1], g[2], g[3], g[4]}, step, CeilingSum);
}

void computeStructureTotal(LoadEstimate& e, std::uint16_t step) {
    e.floorGain = multiply(e.floorArea, FloorFactor, {step, FloorProduct});
    e.structureTotal = sumLeftToRight(
        {e.doorGain, e.sunTotal, e.conductionTotal, e.wallTotal, e.ceilingTotal, e.floorGain}, step,
        StructureSum);
}

void computePeopleGain(LoadEstimate& e, std::uint16_t step) {
    e.peopleGain = multiply(e.persons, PersonFactor, {step, PeopleProduct});
}

void computeTotal(LoadEstimate& e, std::uint16_t step) {
    e.electricalGain = multiply(e.watts, WattFactor, {step, ElectricalProduct});
    e.totalBtuPerHour =
        sumLeftToRight({e.structureTotal, e.peopleGain, e.electricalGain}, step, TotalSum);
}

Single tonnage(const LoadEstimate& e, std::uint16_t step) {
    return divide(e.totalBtuPerHour, BtuPerTon, {step, TonnageQuotient});
}

}  // namespace brisalven
