<?xml version="1.0" encoding="UTF-8"?>
<tileset name="small" tilewidth="32" tileheight="32">
 <tileoffset x="4" y="-6"/>
 <image source="images/small.png"/>
</tileset>
