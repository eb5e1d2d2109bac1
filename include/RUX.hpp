#pragma once
// The public header of the RUX level library: everything a game needs to load, draw and save
// levels made with the editor. Include this header alone and link the ruxlevel library.
//
//   rux::Level level;
//   if (!level.loadFromFile("Projects/Demo.rux")) { /* message on sf::err() */ }
//   window.setView(*level.objects.at(rux::c_mainCameraName).getCamera());
//   window.draw(level);
//
// A project of many levels is a world: rux::OpenWorld("Projects/Demo", world) lists its levels
// with their places and neighbours, world.loadLevel(name, level, error) loads one.
// Animated tiles play when the game moves the level's clock on each frame:
//   level.advanceAnimations(clock.restart());
// and a tile map's collision comes from its atlas's tile set:
//   if (const rux::TileSet* set = level.tileSetOf(object)) body = rux::CollisionOf(*object.tileMap, *set);
#include "level/Camera.hpp"
#include "level/Collision.hpp"
#include "level/Constants.hpp"
#include "level/DirectionalLight.hpp"
#include "level/Graphics.hpp"
#include "level/Hitbox.hpp"
#include "level/Level.hpp"
#include "level/ObjectType.hpp"
#include "level/Outline.hpp"
#include "level/ParticleSystem.hpp"
#include "level/PointLight.hpp"
#include "level/TileCollision.hpp"
#include "level/TileMap.hpp"
#include "level/TileSet.hpp"
#include "level/TraceAlpha.hpp"
#include "level/VertexObject.hpp"
#include "level/World.hpp"
#include "level/WorldFile.hpp"
