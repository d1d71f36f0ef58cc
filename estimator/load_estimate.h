#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "number/single.h"

namespace brisalven {

// In the order the questions are asked.
enum class Orientation { NE, E, SE, S, SW, W, NW, N };
enum class WallExposure { NorthOutside, OtherOutside, Inside };
enum class CeilingKind {
    UninsulatedNoSpace,
    InsulatedNoSpace,
    UninsulatedAttic,
    InsulatedAttic,
    OccupiedAbove,
};
// The answers a menu offers; any other answer selects no factor.
enum class ShadingChoice { NoShades = 1, InsideShades = 2, OutsideAwnings = 3 };
enum class ConstructionChoice { Light = 1, Heavy = 2 };

inline constexpr std::size_t OrientationCount = 8;
inline constexpr std::size_t ShadedOrientationCount = 7;  // N has no menu and no factor
inline constexpr std::size_t WallExposureCount = 3;
inline constexpr std::size_t CeilingKindCount = 5;

// B.T.U. per hour per square foot of window, by orientation NE to NW and shading choice 1 to 3.
inline constexpr std::array<std::array<std::int32_t, 3>, ShadedOrientationCount> ShadingFactors{{
    {60, 25, 20},   // NE
    {80, 40, 25},   // E
    {75, 30, 20},   // SE
    {75, 35, 20},   // S
    {110, 45, 30},  // SW
    {150, 65, 45},  // W
    {120, 50, 35},  // NW
}};

// B.T.U. per hour per linear foot, by wall exposure and construction choice 1 to 2.
inline constexpr std::array<std::array<std::int32_t, 2>, WallExposureCount> WallFactors{{
    {30, 20},  // NorthOutside
    {60, 30},  // OtherOutside
    {30, 30},  // Inside: heavy is the same as light
}};

// B.T.U. per hour per square foot of ceiling, by ceiling kind. InsulatedNoSpace's 8 is applied
// as a scaling by 2^3.
inline constexpr std::array<std::int32_t, CeilingKindCount> CeilingFactors{19, 8, 12, 5, 3};

inline constexpr Single DoorFactor = Single::fromInteger(300);
inline constexpr Single SingleGlassFactor = Single::fromInteger(14);
inline constexpr Single DoubleGlassFactor = Single::fromInteger(7);
inline constexpr Single FloorFactor = Single::fromInteger(3);
inline constexpr Single PersonFactor = Single::fromInteger(600);
// The Single nearest to 3.41: 3.4100000858306884765625.
inline constexpr Single WattFactor = Single::fromParts(false, 0xDA3D71, 2);
inline constexpr Single BtuPerTon = Single::fromInteger(12000);

// Every answer, selected factor, gain and total of one run; all zero at the start.
struct LoadEstimate {
    Single doorWidth, doorGain;

    std::array<Single, OrientationCount> sunArea{};
    Single shadingChoice;
    std::array<Single, ShadedOrientationCount> sunFactor{};
    std::array<Single, OrientationCount> sunGain{};
    Single sunTotal;

    Single singleGlassArea, doubleGlassArea;
    Single singleGlassGain, doubleGlassGain, conductionTotal;

    std::array<Single, WallExposureCount> wallLength{};
    Single constructionChoice;
    std::array<Single, WallExposureCount> wallFactor{};
    std::array<Single, WallExposureCount> wallGain{};
    Single wallTotal;

    std::array<Single, CeilingKindCount> ceilingArea{};
    std::array<Single, CeilingKindCount> ceilingGain{};
    Single ceilingTotal;

    Single floorArea, floorGain, structureTotal;
    Single persons, peopleGain;
    Single watts, electricalGain, totalBtuPerHour;
};

constexpr std::size_t indexOf(Orientation o) {
    return static_cast<std::size_t>(o);
}
constexpr std::size_t indexOf(WallExposure e) {
    return static_cast<std::size_t>(e);
}
constexpr std::size_t indexOf(CeilingKind k) {
    return static_cast<std::size_t>(k);
}

// The computations, called at fixed dialogue steps. `step` is the dialogue step that calls the
// operation; with the operation's fixed number in the model it forms the place of an overflow.
void computeDoorGain(LoadEstimate& estimate, std::uint16_t step);
void applyShading(LoadEstimate& estimate, Orientation orientation, std::uint16_t step);
void computeSunTotal(LoadEstimate& estimate, std::uint16_t step);
void computeConduction(LoadEstimate& estimate, std::uint16_t step);
void applyConstruction(LoadEstimate& estimate, WallExposure exposure, std::uint16_t step);
void computeWallTotal(LoadEstimate& estimate, std::uint16_t step);
void computeCeiling(LoadEstimate& estimate, std::uint16_t step);
void computeStructureTotal(LoadEstimate& estimate, std::uint16_t step);
void computePeopleGain(LoadEstimate& estimate, std::uint16_t step);
void computeTotal(LoadEstimate& estimate, std::uint16_t step);
Single tonnage(const LoadEstimate& estimate, std::uint16_t step);

}  // namespace brisalven
