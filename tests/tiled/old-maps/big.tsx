<?xml version="1.0" encoding="UTF-8"?>
<tileset name="big" tilewidth="64" tileheight="64">
 <tileoffset x="-32" y="0"/>
 <image source="images/big.png"/>
</tileset>
