<?xml version="1.0"?>
<SymSolonClient v="1"><name>Anna</name><birthdate>1975.3.5</birthdate><birthtime>14:30</birthtime><longitude>-19:03</longitude><latitude>47:30</latitude><zone>1,5</zone><sex>F</sex><city>Budapest, HU</city><comment><![CDATA[a & b]]>&#x151;&amp;</comment><phone1>1</phone1></SymSolonClient>
