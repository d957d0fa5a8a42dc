            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: Coder 
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   Silent Kite
                  2 Letter Abbreviation.:   Sk
                              Real Name.:   John O'Brien
                          Other Aliases.:   
                                 E-Mail.:   Jo@Qrb.Org
